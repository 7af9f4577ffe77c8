// The capture dialog's form: the line, the priority and repeat chosen with buttons, today or
// tomorrow, focus now, and what a save hands to the panel.
import { useRef, useState } from "react";
import { parseQuickCapture, replacePriorityTokens } from "../capture";
import { addDays, recurrenceKinds, shiftTaskToDate } from "../lib/dates";
import { hasPriorityToken, keepsPriorityOverride } from "../QuickCaptureWindow/captureRules";

export const MODAL_BLOOM_MS = 600;

export interface CaptureModalResult {
  title: string;
  priority: string;
  estimatedMin: number | null;
  startAt: string | null;
  dueAt: string | null;
  scheduledDate: string;
  recurrence: string | null;
  focusImmediately: boolean;
}

export type DayChoice = "today" | "tomorrow";

/** The repeat button's next override: through the kinds from the effective one, then none. */
export function nextRecurrenceOverride(effective: string | null): string | null {
  const cycle: (string | null)[] = [null, ...recurrenceKinds];
  const at = cycle.indexOf(effective);
  return cycle[(at + 1) % cycle.length];
}

export interface CaptureModalOptions {
  locale: string;
  rolloverHour: number;
  logicalToday: string;
  onCapture: (result: CaptureModalResult) => Promise<void> | void;
  onClose: () => void;
  focusInput: () => void;
}

export function useCaptureModalForm({
  locale,
  rolloverHour,
  logicalToday,
  onCapture,
  onClose,
  focusInput,
}: CaptureModalOptions) {
  const [text, setTextState] = useState("");
  const [priorityOverride, setPriorityOverride] = useState<string | null>(null);
  const [recurrenceOverride, setRecurrenceOverride] = useState<string | null>(null);
  const [day, setDay] = useState<DayChoice>("today");
  const [focusNow, setFocusNow] = useState(false);
  const [savedCount, setSavedCount] = useState(0);
  const [bloom, setBloom] = useState(false);
  const bloomTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const saving = useRef(false);

  const parse = parseQuickCapture(text, new Date(), rolloverHour, locale);
  const priority = priorityOverride ?? parse.priority;
  const recurrence = recurrenceOverride ?? parse.recurrence;

  const setText = (next: string) => {
    const before = parseQuickCapture(text, new Date(), rolloverHour, locale);
    const after = parseQuickCapture(next, new Date(), rolloverHour, locale);
    if (!keepsPriorityOverride(next, before, after)) setPriorityOverride(null);
    setTextState(next);
  };

  const choosePriority = (code: string) => {
    const rewritten = replacePriorityTokens(text, code);
    if (rewritten.replaced) {
      setTextState(rewritten.text);
      setPriorityOverride(null);
    } else setPriorityOverride(code);
  };

  const save = async (stayOpen: boolean) => {
    const title = parse.title.trim();
    if (!title || saving.current) return;
    let scheduledDate = parse.scheduledDate;
    let { startAt, dueAt } = parse;
    // "Tomorrow" moves only what the grammar put on today; a named day stays.
    if (day === "tomorrow" && parse.scheduledDate === logicalToday) {
      scheduledDate = addDays(logicalToday, 1);
      ({ startAt, dueAt } = shiftTaskToDate(parse.startAt, parse.dueAt, parse.scheduledDate, scheduledDate));
    }
    saving.current = true;
    try {
      await onCapture({
        title,
        priority,
        estimatedMin: parse.estimatedMin,
        startAt,
        dueAt,
        scheduledDate,
        recurrence,
        focusImmediately: focusNow,
      });
    } catch {
      return;
    } finally {
      saving.current = false;
    }
    setTextState("");
    setPriorityOverride(null);
    setRecurrenceOverride(null);
    if (stayOpen) {
      setSavedCount((n) => n + 1);
      setBloom(true);
      if (bloomTimer.current) clearTimeout(bloomTimer.current);
      bloomTimer.current = setTimeout(() => setBloom(false), MODAL_BLOOM_MS);
      focusInput();
    } else {
      setFocusNow(false);
      setDay("today");
      onClose();
    }
  };

  return {
    text,
    parse,
    priority,
    recurrence,
    day,
    focusNow,
    savedCount,
    bloom,
    hasPriorityToken: hasPriorityToken(parse),
    setText,
    choosePriority,
    cycleRecurrence: () => setRecurrenceOverride(nextRecurrenceOverride(recurrence)),
    toggleDay: () => setDay((d) => (d === "today" ? "tomorrow" : "today")),
    setFocusNow,
    resetCount: () => setSavedCount(0),
    save,
  };
}
