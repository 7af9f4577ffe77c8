// The task card's rules that need no screen: the edit draft and its save, the encouragement
// after lighting a step, the link rule of notes, moving steps, the copy text and card drops.
import type { Task, UpdateTaskInput } from "../records";
import { combineDateTime, nextWeekdayOnOrAfter, toDateText, toTimeText } from "../lib/dates";

/** The one inline editor's record: texts are empty when unset, times are HH:MM. */
export interface TaskEditDraft {
  priority: string;
  estMin: number | null;
  startDate: string;
  startTime: string;
  dueDate: string;
  dueTime: string;
  recurrence: string | null;
}

export function emptyEditDraft(): TaskEditDraft {
  return { priority: "P2", estMin: null, startDate: "", startTime: "", dueDate: "", dueTime: "", recurrence: null };
}

function instantParts(instant: string | null, fallbackDate: string): { date: string; time: string } {
  if (instant) {
    const moment = new Date(instant);
    if (!Number.isNaN(moment.getTime())) return { date: toDateText(moment), time: toTimeText(moment) };
  }
  return { date: fallbackDate, time: "" };
}

/** The draft an editor opens with: the task's fields, dates and times in local time. */
export function draftFromTask(task: Task, logicalToday: string): TaskEditDraft {
  const fallback = task.scheduledDate || logicalToday;
  const start = instantParts(task.startAt, fallback);
  const due = instantParts(task.dueAt, fallback);
  return {
    priority: task.priority,
    estMin: task.estimatedMin,
    startDate: start.date,
    startTime: start.time,
    dueDate: due.date,
    dueTime: due.time,
    recurrence: task.recurrence ?? null,
  };
}

/**
 * The open draft after the task changed outside the editor (a "+1h", an agent, another window):
 * each field the person has not changed since `base` (the task as the draft last saw it) takes
 * the task's new value; fields the person changed keep their edit.
 */
export function followTaskChanges(draft: TaskEditDraft, base: TaskEditDraft, fresh: TaskEditDraft): TaskEditDraft {
  let next = draft;
  for (const key of Object.keys(fresh) as Array<keyof TaskEditDraft>) {
    if (draft[key] === base[key] && draft[key] !== fresh[key]) next = { ...next, [key]: fresh[key] };
  }
  return next;
}

/** What saving the editor sends: unset times and recurrence go as null and clear the task's. */
export function editDraftToUpdate(task: Task, draft: TaskEditDraft, logicalToday: string): UpdateTaskInput {
  const scheduled = task.scheduledDate || logicalToday;
  const startAt = draft.startTime.trim() ? combineDateTime(draft.startDate || scheduled, draft.startTime) : null;
  const dueAt = draft.dueTime.trim()
    ? combineDateTime(draft.dueDate || draft.startDate || scheduled, draft.dueTime)
    : null;
  return {
    id: task.id,
    priority: draft.priority,
    estimatedMin: draft.estMin,
    startAt,
    dueAt,
    scheduledDate: draft.startDate || task.scheduledDate,
    recurrence: draft.recurrence ?? null,
  };
}

/** Choosing a repeat kind also gives the draft a start to repeat from. */
export function chooseDraftRecurrence(
  draft: TaskEditDraft,
  recurrence: string | null,
  task: Task,
  logicalToday: string,
): TaskEditDraft {
  if (!recurrence) return { ...draft, recurrence: null };
  return {
    ...draft,
    recurrence,
    startDate: draft.startDate || task.scheduledDate || logicalToday,
    startTime: draft.startTime || draft.dueTime || "09:30",
  };
}

/** A weekday button: the next such day from the logical day; a set due time follows it. */
export function chooseDraftWeekday(draft: TaskEditDraft, weekday: number, logicalToday: string): TaskEditDraft {
  const date = nextWeekdayOnOrAfter(logicalToday, weekday);
  return { ...draft, startDate: date, dueDate: draft.dueTime ? date : draft.dueDate };
}

/** A reminder preset or the time input: the start time, with a start date to go with it. */
export function chooseDraftReminderTime(
  draft: TaskEditDraft,
  time: string,
  task: Task,
  logicalToday: string,
): TaskEditDraft {
  return { ...draft, startTime: time, startDate: draft.startDate || task.scheduledDate || logicalToday };
}

export interface Encouragement {
  zh: string;
  en: string;
}

/** The message after lighting a step, with `done` steps done before it and `total` in all. */
export function encouragementFor(done: number, total: number): Encouragement {
  const n = done + 1;
  if (n >= total && total > 0) return { zh: "全部步骤已点亮 🎉", en: "All steps lit up 🎉" };
  if (n === 1) return { zh: "点亮第一步 🌱", en: "First step lit 🌱" };
  if (n === total - 1 && total > 2) return { zh: "就差最后一步！", en: "Just one step left!" };
  if (n >= Math.ceil(total / 2)) return { zh: "进度过半啦 ✨", en: "Halfway there ✨" };
  return { zh: "又推进一小步 💧", en: "Nice ripple forward 💧" };
}

const SINGLE_URL = /^https?:\/\/\S+$/i;

/** The trimmed notes when they are one web address and nothing else, else null. */
export function singleWebAddress(notes: string | null | undefined): string | null {
  const trimmed = (notes ?? "").trim();
  return SINGLE_URL.test(trimmed) ? trimmed : null;
}

/** The ids in their order with the one at `from` moved to `to`; null when nothing moves. */
export function moveId(ids: readonly string[], from: number, to: number): string[] | null {
  if (from === to || from < 0 || from >= ids.length || to < 0 || to >= ids.length) return null;
  const next = [...ids];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved);
  return next;
}

/** The title, then one checklist line per step. */
export function taskCopyText(task: Task): string {
  return [task.title, ...task.subtasks.map((s) => `${s.completed ? "- [x] " : "- [ ] "}${s.title}`)].join("\n");
}

/** The manual order after dropping `dragged` on `target`; null when there is nothing to do. */
export function orderAfterDrop(orderedIds: readonly string[], dragged: string | null, target: string): string[] | null {
  if (!dragged || dragged === target) return null;
  const from = orderedIds.indexOf(dragged);
  const to = orderedIds.indexOf(target);
  if (from < 0 || to < 0) return null;
  const next = orderedIds.filter((id) => id !== dragged);
  next.splice(to, 0, dragged);
  return next;
}
