// What the calendar shows for each day, derived from the task list alone: every task filed under
// its own local calendar days (no rollover shift), the month's cells and the recurring tasks that
// would land on a day.
import type { Task } from "../records";
import { dateOfInstant, formatLocalDate, projectRecurringTasks } from "../lib/dates";

export interface DayLists {
  start: Task[];
  due: Task[];
  completed: Task[];
  abandoned: Task[];
}

export type DayIndex = Map<string, DayLists>;

function listsOf(index: DayIndex, day: string): DayLists {
  let lists = index.get(day);
  if (!lists) {
    lists = { start: [], due: [], completed: [], abandoned: [] };
    index.set(day, lists);
  }
  return lists;
}

/** The local calendar day of an instant; a text that is no instant gives its first ten characters. */
export function dayKey(instant: string | null | undefined): string | null {
  return dateOfInstant(instant);
}

/** Files every task that is not deleted under its days; each list keeps the order of `tasks`. */
export function buildDayIndex(tasks: readonly Task[]): DayIndex {
  const index: DayIndex = new Map();
  for (const task of tasks) {
    if (task.deletedAt) continue;
    const ownDay = dayKey(task.startAt) ?? task.scheduledDate;
    if (task.status === "completed") {
      const day = dayKey(task.completedAt) ?? ownDay;
      if (day) listsOf(index, day).completed.push(task);
    } else if (task.status === "abandoned") {
      if (ownDay) listsOf(index, ownDay).abandoned.push(task);
    } else {
      if (ownDay) listsOf(index, ownDay).start.push(task);
      const due = dayKey(task.dueAt);
      if (due) listsOf(index, due).due.push(task);
    }
  }
  return index;
}

export const EMPTY_DAY: DayLists = Object.freeze({ start: [], due: [], completed: [], abandoned: [] }) as DayLists;

/** The logical day's year, month (1-12) and day; a part that is not a number comes from `now`. */
export function splitDay(date: string, now: Date = new Date()): { year: number; month: number; day: number } {
  const [y, m, d] = (date ?? "").split("-").map((part) => Number.parseInt(part, 10));
  return {
    year: Number.isFinite(y) ? y : now.getFullYear(),
    month: Number.isFinite(m) ? m : now.getMonth() + 1,
    day: Number.isFinite(d) ? d : now.getDate(),
  };
}

/** One month's cells, Monday first: empty cells before the 1st, then each day; no trailing cells. */
export function monthCells(year: number, month: number): (string | null)[] {
  const first = new Date(year, month - 1, 1, 12);
  const leading = (first.getDay() + 6) % 7;
  const days = new Date(year, month, 0, 12).getDate();
  const cells: (string | null)[] = Array.from({ length: leading }, () => null);
  for (let day = 1; day <= days; day += 1) cells.push(formatLocalDate(new Date(year, month - 1, day, 12)));
  return cells;
}

/** The month moved by `delta` months. */
export function shiftMonth(year: number, month: number, delta: number): { year: number; month: number } {
  const moved = new Date(year, month - 1 + delta, 1, 12);
  return { year: moved.getFullYear(), month: moved.getMonth() + 1 };
}

export function monthHeading(year: number, month: number, locale: string): string {
  if (locale === "zh-CN") return `${year}年 ${month}月`;
  return new Date(year, month - 1, 1, 12).toLocaleDateString("en-US", { month: "short", year: "numeric" });
}

/**
 * The recurring tasks each day of the month would get, for the days that get any. Each day is
 * asked about its own tasks and the recurring ones only, in the order of `tasks`, which gives the
 * same answer as asking about the whole list.
 */
export function monthProjections(tasks: readonly Task[], days: readonly (string | null)[]): Map<string, Task[]> {
  const projections = new Map<string, Task[]>();
  const wanted = new Set(days.filter((d): d is string => Boolean(d)));
  const recurring: number[] = [];
  const byDay = new Map<string, number[]>();
  tasks.forEach((task, i) => {
    if (task.deletedAt) return;
    if (task.recurrence && task.status === "pending") recurring.push(i);
    const day = dayKey(task.startAt) ?? task.scheduledDate;
    if (day && wanted.has(day)) {
      const list = byDay.get(day);
      if (list) list.push(i);
      else byDay.set(day, [i]);
    }
  });
  if (recurring.length === 0) return projections;
  for (const day of wanted) {
    const own = byDay.get(day) ?? [];
    const merged = [...new Set([...recurring, ...own])].sort((a, b) => a - b).map((i) => tasks[i]);
    const projected = projectRecurringTasks(merged, day);
    if (projected.length > 0) projections.set(day, projected);
  }
  return projections;
}

export type DotKind = "start" | "due" | "completed" | "recurring" | "abandoned";

/** The small marks under a day's number, in their fixed order. */
export function dayDots(lists: DayLists, projected: readonly Task[]): DotKind[] {
  const dots: DotKind[] = [];
  if (lists.start.length > 0) dots.push("start");
  if (lists.due.length > 0) dots.push("due");
  if (lists.completed.length > 0) dots.push("completed");
  if (projected.length > 0 || lists.start.some((t) => Boolean(t.recurrence))) dots.push("recurring");
  if (lists.abandoned.length > 0 && dots.length === 0) dots.push("abandoned");
  return dots;
}

/** A past day's undone tasks: the start, then due, then abandoned lists, each task once. */
export function unfinishedOfDay(lists: DayLists): Task[] {
  const seen = new Set<string>();
  const rows: Task[] = [];
  for (const task of [...lists.start, ...lists.due, ...lists.abandoned]) {
    if (seen.has(task.id)) continue;
    seen.add(task.id);
    rows.push(task);
  }
  return rows;
}

/** The recurring tasks one day would get, for a chosen day outside the shown month. */
export function projectionsOfDay(tasks: readonly Task[], day: string): Task[] {
  return projectRecurringTasks(tasks, day);
}
