// The capture forms' rules, free of React: what typing, the buttons and Backspace do to the
// form, and the instants and day a save sends.
import { combineDateTime, dateOfInstant } from "../lib/dates";
import type { QuickCaptureResult, QuickCaptureToken } from "../capture";
import type { Snapshot, Task } from "../records";

/** The store's limit of tasks in focus at once. */
export const FOCUS_SLOTS = 4;
export const DUPLICATE_WINDOW_MS = 3000;
export const SIX_PM = "18:00";

export interface PickerTexts {
  startDate: string;
  startTime: string;
  dueDate: string;
  dueTime: string;
}

export const emptyPicker: PickerTexts = { startDate: "", startTime: "", dueDate: "", dueTime: "" };

const hasKind = (parse: QuickCaptureResult, kind: QuickCaptureToken["kind"]) =>
  parse.tokens.some((token) => token.kind === kind);

export const hasPriorityToken = (parse: QuickCaptureResult) => hasKind(parse, "priority");
export const hasTimeToken = (parse: QuickCaptureResult) => hasKind(parse, "timeRange");

/** A typed priority wins over a clicked one: the override goes when either text holds one. */
export function keepsPriorityOverride(text: string, before: QuickCaptureResult, after: QuickCaptureResult): boolean {
  return text.trim() !== "" && !hasPriorityToken(before) && !hasPriorityToken(after);
}

/**
 * The token that Backspace cancels instead of deleting a character: the last one, when the caret
 * sits at the very end with nothing selected and the text (trailing blanks aside) ends with it.
 */
export function tokenForBackspace(
  text: string,
  tokens: readonly QuickCaptureToken[],
  selectionStart: number | null,
  selectionEnd: number | null,
): QuickCaptureToken | null {
  if (tokens.length === 0 || selectionStart !== text.length || selectionEnd !== text.length) return null;
  const last = tokens[tokens.length - 1];
  return text.trimEnd().endsWith(last.raw) ? last : null;
}

export interface PickerInstants {
  start: string | null;
  due: string | null;
  inUse: boolean;
}

export function pickerInstants(picker: PickerTexts, logicalToday: string): PickerInstants {
  const start = picker.startTime.trim() ? combineDateTime(picker.startDate || logicalToday, picker.startTime) : null;
  const due = picker.dueTime.trim()
    ? combineDateTime(picker.dueDate || picker.startDate || logicalToday, picker.dueTime)
    : null;
  return { start, due, inUse: start !== null || due !== null };
}

export interface CaptureTimes {
  startAt: string | null;
  dueAt: string | null;
  scheduledDate: string;
}

/** The instants and the day a save sends: the picker, else the accepted move to tomorrow, else the grammar. */
export function captureTimes(
  parse: QuickCaptureResult,
  picker: PickerTexts,
  moveToTomorrow: boolean,
  logicalToday: string,
): CaptureTimes {
  const instants = pickerInstants(picker, logicalToday);
  if (instants.inUse) {
    return {
      startAt: instants.start,
      dueAt: instants.due,
      scheduledDate: picker.startDate || picker.dueDate || logicalToday,
    };
  }
  const tomorrowStart = moveToTomorrow ? parse.suggestedTomorrowStartAt : null;
  const tomorrowDue = moveToTomorrow ? parse.suggestedTomorrowDueAt : null;
  return {
    startAt: tomorrowStart ?? parse.startAt,
    dueAt: tomorrowDue ?? parse.dueAt,
    scheduledDate: (tomorrowDue && dateOfInstant(tomorrowDue)) || parse.scheduledDate,
  };
}

export interface PickerLabelTexts {
  startSuffix: (text: string) => string;
  dueSuffix: (text: string) => string;
}

/** The time-range button's text for the picked times, or null when none is picked. */
export function pickerLabel(picker: PickerTexts, logicalToday: string, texts: PickerLabelTexts): string | null {
  const start = picker.startTime.trim();
  const due = picker.dueTime.trim();
  if (!start && !due) return null;
  const s = picker.startDate || logicalToday;
  const d = picker.dueDate || s;
  const monthDay = (date: string) => `${date.slice(5, 7)}-${date.slice(8, 10)} `;
  const prefix = (date: string) => (date === logicalToday ? "" : monthDay(date));
  if (start && due) return `${prefix(s)}${start}-${d !== s ? monthDay(d) : ""}${due}`;
  if (start) return texts.startSuffix(`${prefix(s)}${start}`);
  return texts.dueSuffix(`${prefix(d)}${due}`);
}

/** Whether the 18:00 button is lit: the picked due time, else a typed time that says 18:00. */
export function sixPmActive(parse: QuickCaptureResult, picker: PickerTexts): boolean {
  if (picker.dueTime.trim()) return picker.dueTime.trim() === SIX_PM;
  return parse.tokens.some((token) => token.kind === "timeRange" && token.label.includes(SIX_PM));
}

/** The text after pressing an unlit 18:00 button. */
export function textWithSixPm(text: string, parse: QuickCaptureResult, stripTimes: (text: string) => string): string {
  if (hasTimeToken(parse)) {
    const rest = stripTimes(text);
    return rest ? `${rest} ${SIX_PM}` : SIX_PM;
  }
  const trimmed = text.trim();
  return trimmed ? `${trimmed} ${SIX_PM} ` : `${SIX_PM} `;
}

/** Every pending task in focus that the snapshot knows of, each once. */
export function focusedPendingTasks(snapshot: Snapshot): Task[] {
  const seen = new Map<string, Task>();
  for (const task of [...snapshot.todayTasks, ...snapshot.rolloverTasks, ...snapshot.upcomingTasks]) {
    if (task.status === "pending" && task.isFocused && !task.deletedAt && !seen.has(task.id)) seen.set(task.id, task);
  }
  return [...seen.values()];
}
