// Today's list without the screen: the urgent task, the next seven days and the minutes left
// to restore a deleted task.
import type { Task } from "../records";
import { addDaysToDate, projectRecurringTasks, weekdayOfDate } from "../lib/dates";
import { isDueSoon, isOverdue, sortTasks } from "../lib/taskOrder";
import { pick } from "../lib/localeText";

export const URGENT_WINDOW_MIN = 10;
const UNDO_WINDOW_MS = 3_600_000;

/** The first task of the list order that is overdue, or a P0 due within ten minutes. */
export function urgentTask(pendingToday: readonly Task[], muted: boolean, now: Date): Task | null {
  if (muted) return null;
  return (
    pendingToday.find(
      (task) => isOverdue(task, now) || (task.priority === "P0" && isDueSoon(task, now, URGENT_WINDOW_MIN)),
    ) ?? null
  );
}

export interface UpcomingDay {
  date: string;
  label: string;
  tasks: Task[];
  projected: Task[];
}

const ZH_WEEKDAYS = ["周日", "周一", "周二", "周三", "周四", "周五", "周六"];
const EN_WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

export function upcomingDayLabel(date: string, offset: number, locale: string): string {
  const monthDay = date.slice(5, 10);
  const zh = locale === "zh-CN";
  if (offset === 1) return pick(locale, `明天 ${monthDay}`, `Tomorrow ${monthDay}`);
  if (offset === 2 && zh) return `后天 ${monthDay}`;
  const day = weekdayOfDate(date);
  return `${zh ? ZH_WEEKDAYS[day] : EN_WEEKDAYS[day]} ${monthDay}`;
}

/** The next seven days that hold real or projected tasks, in date order. */
export function upcomingDays(
  logicalToday: string,
  todayTasks: readonly Task[],
  rolloverTasks: readonly Task[],
  upcomingTasks: readonly Task[],
  sortMode: string,
  locale: string,
  now: Date = new Date(),
): UpcomingDay[] {
  const byId = new Map<string, Task>();
  for (const task of [...todayTasks, ...rolloverTasks, ...upcomingTasks])
    if (!byId.has(task.id)) byId.set(task.id, task);
  const everything = [...byId.values()];
  const days: UpcomingDay[] = [];
  for (let offset = 1; offset <= 7; offset += 1) {
    const date = addDaysToDate(logicalToday, offset);
    const tasks = sortTasks(
      upcomingTasks.filter((t) => !t.deletedAt && t.status === "pending" && t.scheduledDate === date),
      sortMode,
      now,
    );
    const projected = projectRecurringTasks(everything, date);
    if (tasks.length > 0 || projected.length > 0) {
      days.push({ date, label: upcomingDayLabel(date, offset, locale), tasks, projected });
    }
  }
  return days;
}

/** Whole minutes left in the hour a deleted task can be restored in, at least 1. */
export function deletedMinutesLeft(deletedAtMs: number, nowMs: number): number {
  return Math.max(1, Math.ceil((deletedAtMs + UNDO_WINDOW_MS - nowMs) / 60_000));
}
