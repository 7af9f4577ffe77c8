// The thin rail along the bottom of a task: steps done, or focus time against the estimate, or a
// moving shimmer while a timer runs with nothing to measure against.
import "./TaskVisuals.css";
import { useEffect, useState, type CSSProperties } from "react";
import type { Task } from "../records";
import { liveFocusedSeconds } from "../lib/taskOrder";
import { usePageVisible } from "../lib/usePageVisible";

const REFRESH_MS = 60_000;

export type RailTask = Pick<Task, "isFocused" | "focusStartedAt" | "actualSec" | "estimatedMin" | "subtasks">;

export interface TaskProgressRailProps {
  task: RailTask;
  isUrgent: boolean;
  accentColor?: string;
  suppressAmbientShimmer?: boolean;
}

/** The filled share of the rail, or null when there is nothing to measure. */
export function progressRatio(task: RailTask, now: Date): number | null {
  const subtasks = task.subtasks ?? [];
  if (subtasks.length > 0) return Math.min(1, subtasks.filter((s) => s.completed).length / subtasks.length);
  if (task.estimatedMin !== null && task.estimatedMin > 0) {
    return Math.min(1, liveFocusedSeconds(task, now) / (task.estimatedMin * 60));
  }
  return null;
}

export function TaskProgressRail({
  task,
  isUrgent,
  accentColor,
  suppressAmbientShimmer = false,
}: TaskProgressRailProps) {
  const running = task.isFocused && task.focusStartedAt !== null;
  const subtaskCount = task.subtasks?.length ?? 0;
  const [now, setNow] = useState(() => new Date());
  const visible = usePageVisible();

  useEffect(() => {
    setNow(new Date());
    if (!running || !visible || subtaskCount > 0 || !(task.estimatedMin !== null && task.estimatedMin > 0)) return;
    const timer = setInterval(() => setNow(new Date()), REFRESH_MS);
    return () => clearInterval(timer);
  }, [running, visible, subtaskCount, task.estimatedMin, task.focusStartedAt, task.actualSec]);

  const color = isUrgent ? "var(--ov-rose)" : (accentColor ?? "var(--ov-accent)");
  const ratio = progressRatio(task, now);
  if (ratio === null) {
    if (!running || suppressAmbientShimmer) return null;
    return (
      <span className="ov-progress-rail" data-kind="shimmer" aria-hidden="true">
        <span className="ov-ambient-shimmer" style={{ "--ov-shimmer-color": color } as CSSProperties} />
      </span>
    );
  }
  return (
    <span className="ov-progress-rail" data-kind="bar" aria-hidden="true">
      <span className="ov-progress-rail-fill" style={{ width: `${Math.round(ratio * 100)}%`, background: color }} />
    </span>
  );
}
