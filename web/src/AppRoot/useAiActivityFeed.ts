// The feed of what agents did in this run: the last 12 entries, the ribbon that announces the
// newest one and the tasks it lights up for a moment.
import { useCallback, useEffect, useRef, useState } from "react";
import type { AiActivityEntry } from "./viewProps";
import { useTimedNotice } from "./useTimedNotice";

const FEED_SIZE = 12;
const RIBBON_MS = 4200;
const HIGHLIGHT_MS = 2500;

export interface AiActivityInput {
  kind?: string | null;
  taskId?: string | null;
  title: string;
  sourceApp?: string | null;
  detail?: string | null;
}

/** The sentence that tells what happened, when the agent gave none. */
export function aiActivitySentence(
  kind: string,
  title: string,
  sourceApp: string | null | undefined,
  locale: string,
): string {
  const actor = sourceApp ? `AI (${sourceApp})` : "AI";
  if (locale === "en") {
    const quoted = `"${title}"`;
    switch (kind) {
      case "created":
        return `${actor} added ${quoted}`;
      case "completed":
        return `${actor} completed ${quoted}`;
      case "subtask_added":
        return `${actor} added steps to ${quoted}`;
      case "waiting":
        return `${actor} is working on ${quoted}`;
      case "needs_attention":
        return `${actor} needs your review on ${quoted}`;
      default:
        return `${actor} updated ${quoted}`;
    }
  }
  switch (kind) {
    case "created":
      return `${actor} 新增了「${title}」`;
    case "completed":
      return `${actor} 已完成「${title}」`;
    case "subtask_added":
      return `${actor} 为「${title}」拆解了步骤`;
    case "waiting":
      return `${actor} 正在后台处理「${title}」`;
    case "needs_attention":
      return `${actor} 请确认「${title}」`;
    default:
      return `${actor} 更新了「${title}」`;
  }
}

function entryId(): string {
  return `${Date.now()}-${Math.random().toString(36).slice(2, 7).padEnd(5, "0")}`;
}

export function useAiActivityFeed(locale: string, ambientFeedback: boolean) {
  const [activities, setActivities] = useState<AiActivityEntry[]>([]);
  const ribbon = useTimedNotice<AiActivityEntry>(RIBBON_MS);
  const showRibbon = ribbon.show;
  const [highlighted, setHighlighted] = useState<string[]>([]);
  const highlightTimers = useRef(new Set<ReturnType<typeof setTimeout>>());
  const localeRef = useRef(locale);
  localeRef.current = locale;
  const ambientRef = useRef(ambientFeedback);
  ambientRef.current = ambientFeedback;

  const addActivity = useCallback(
    (input: AiActivityInput) => {
      const kind = input.kind || "updated";
      const entry: AiActivityEntry = {
        id: entryId(),
        kind,
        taskId: input.taskId ?? null,
        title: input.title,
        sourceApp: input.sourceApp ?? null,
        detail: input.detail || aiActivitySentence(kind, input.title, input.sourceApp, localeRef.current),
        timestamp: Date.now(),
      };
      setActivities((list) => [entry, ...list].slice(0, FEED_SIZE));
      if (!ambientRef.current) return;
      showRibbon(entry);
      if (entry.taskId) {
        const id = entry.taskId;
        setHighlighted((ids) => (ids.includes(id) ? ids : [...ids, id]));
        const timer = setTimeout(() => {
          highlightTimers.current.delete(timer);
          setHighlighted((ids) => ids.filter((x) => x !== id));
        }, HIGHLIGHT_MS);
        highlightTimers.current.add(timer);
      }
    },
    [showRibbon],
  );

  useEffect(() => {
    const timers = highlightTimers.current;
    return () => timers.forEach((t) => clearTimeout(t));
  }, []);

  return {
    activities,
    ribbon: ribbon.notice,
    highlighted,
    addActivity,
    dismissRibbon: ribbon.clear,
    pauseRibbon: ribbon.hold,
  };
}

export type AiActivityFeed = ReturnType<typeof useAiActivityFeed>;
