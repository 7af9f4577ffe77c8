// Dates as "YYYY-MM-DD" texts in the browser's local time, the logical day under the
// rollover hour, and the page's own statement of the recurrence rules.

export type Locale = "en" | "zh-CN";

const DAY_MS = 86_400_000;

export const recurrenceKinds = ["daily", "weekdays", "weekly"] as const;
export type RecurrenceKind = (typeof recurrenceKinds)[number];

/** Monday first; `day` is the JavaScript day number (0 = Sunday). */
export const weekdayOptions: ReadonlyArray<{ day: number; zh: string; en: string }> = [
  { day: 1, zh: "一", en: "Mon" },
  { day: 2, zh: "二", en: "Tue" },
  { day: 3, zh: "三", en: "Wed" },
  { day: 4, zh: "四", en: "Thu" },
  { day: 5, zh: "五", en: "Fri" },
  { day: 6, zh: "六", en: "Sat" },
  { day: 0, zh: "日", en: "Sun" },
];

const EN_WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const ZH_WEEKDAYS = ["日", "一", "二", "三", "四", "五", "六"];

function pad2(n: number): string {
  return String(n).padStart(2, "0");
}

/** Local noon of the day, so that day arithmetic never trips over a DST shift. */
export function parseDateAtNoon(date: string): Date {
  const [y, m, d] = date.split("-");
  const year = Number(y);
  const month = m === undefined || m === "" ? 1 : Number(m);
  const day = d === undefined || d === "" ? 1 : Number(d);
  return new Date(year, month - 1, day, 12, 0, 0, 0);
}

export function formatLocalDate(moment: Date): string {
  return `${moment.getFullYear()}-${pad2(moment.getMonth() + 1)}-${pad2(moment.getDate())}`;
}

/** The date `days` calendar days after `date` (negative counts go back). */
export function addDaysToDate(date: string, days: number): string {
  const noon = parseDateAtNoon(date);
  noon.setDate(noon.getDate() + days);
  return formatLocalDate(noon);
}

/** Whole days (rounded) from `from` to `to`. */
export function daysBetween(from: string, to: string): number {
  return Math.round((parseDateAtNoon(to).getTime() - parseDateAtNoon(from).getTime()) / DAY_MS);
}

export function weekdayOfDate(date: string): number {
  return parseDateAtNoon(date).getDay();
}

export function nextDateOnWeekday(date: string, weekday: number): string {
  const wanted = ((weekday % 7) + 7) % 7;
  const offset = (wanted - weekdayOfDate(date) + 7) % 7;
  return addDaysToDate(date, offset);
}

/** The name some task-panel code knows this helper by. */
export const nextWeekdayOnOrAfter = nextDateOnWeekday;

const DATE_ONLY = /^\d{4}-\d{2}-\d{2}$/;

export function dateOfInstant(instant: string | null | undefined): string | null {
  if (instant === null || instant === undefined || instant === "") return null;
  // A bare date is a calendar day, not UTC midnight: keep it as it is in every zone.
  if (DATE_ONLY.test(instant)) return instant;
  const parsed = new Date(instant);
  if (!Number.isNaN(parsed.getTime())) return formatLocalDate(parsed);
  return instant.length >= 10 ? instant.slice(0, 10) : null;
}

const HOUR_MS = 3_600_000;

/** The rollover hour as the store reads it: a whole hour from 0 to 6, 4 when it is not a number. */
export function clampRolloverHour(hour: number | null | undefined): number {
  const value = typeof hour === "number" && Number.isFinite(hour) ? Math.trunc(hour) : 4;
  return Math.min(6, Math.max(0, value));
}

/**
 * The day an instant belongs to: its local date once `rolloverHour` hours of elapsed time are
 * taken off, the rule the store books focus time by. On the morning clocks go forward the day
 * thus begins an hour later on the wall clock (05:00 with the hour 4), as the store's does.
 */
export function logicalDate(instant: Date | number | string = new Date(), rolloverHour = 4): string {
  return formatLocalDate(new Date(new Date(instant).getTime() - rolloverHour * HOUR_MS));
}

/**
 * The instant (ms) where logical day `date` begins: where its local calendar day begins (where
 * the gap ends when local midnight is skipped) plus `rolloverHour` hours of elapsed time.
 */
export function logicalDayStart(date: string, rolloverHour = 4): number {
  const [y, m, d] = date.split("-").map(Number);
  // A local time inside a skipped hour reads as the instant where the gap ends.
  return new Date(y, (m || 1) - 1, d || 1, 0, 0, 0, 0).getTime() + rolloverHour * HOUR_MS;
}

export function nextDateLabel(date: string, fromDate: string, locale: Locale | string): string {
  const n = daysBetween(fromDate, date);
  const monthDay = date.slice(5, 10);
  const weekday = weekdayOfDate(date);
  if (locale === "en") {
    if (n === 1) return "tomorrow";
    return `${EN_WEEKDAYS[weekday]} (${monthDay})`;
  }
  if (n === 1) return "明天";
  if (n === 2) return "后天";
  return `${monthDay} 周${ZH_WEEKDAYS[weekday]}`;
}

export function normalizeRecurrence(recurrence: string | null | undefined): RecurrenceKind | null {
  if (recurrence === null || recurrence === undefined || recurrence === "") return null;
  const kind = recurrence.trim().toLowerCase();
  return (recurrenceKinds as readonly string[]).includes(kind) ? (kind as RecurrenceKind) : null;
}

/** The date of the copy that completing a recurring task schedules. */
export function nextOccurrenceDate(scheduledDate: string, recurrence: string, completionDay?: string | null): string {
  const base = completionDay && completionDay > scheduledDate ? completionDay : scheduledDate;
  if (recurrence === "daily") return addDaysToDate(base, 1);
  if (recurrence === "weekdays") {
    let next = addDaysToDate(base, 1);
    while (weekdayOfDate(next) === 0 || weekdayOfDate(next) === 6) next = addDaysToDate(next, 1);
    return next;
  }
  return addDaysToDate(base, 7);
}

export function occursOnDate(
  anchor: string | null | undefined,
  recurrence: string | null | undefined,
  target: string | null | undefined,
): boolean {
  if (!anchor || !target || target <= anchor) return false;
  if (recurrence === "daily") return true;
  if (recurrence === "weekdays") {
    const day = weekdayOfDate(target);
    return day !== 0 && day !== 6;
  }
  const days = daysBetween(anchor, target);
  return days > 0 && days % 7 === 0;
}

/** The fields of a task that the recurrence helpers look at. */
export interface RecurringTaskFields {
  title: string;
  status: string;
  scheduledDate: string;
  startAt?: string | null;
  recurrence?: string | null;
  deletedAt?: string | null;
}

function taskDay(task: RecurringTaskFields): string | null {
  return dateOfInstant(task.startAt) ?? (task.scheduledDate || null);
}

function titleKey(title: string): string {
  return title.trim().toLowerCase();
}

/** Recurring tasks that would fall on `target` without a stored copy there. */
export function projectRecurringTasks<T extends RecurringTaskFields>(
  tasks: readonly T[],
  target: string | null | undefined,
): T[] {
  if (!target) return [];
  const presentTitles = new Set(
    tasks
      .filter((t) => !t.deletedAt && t.status !== "abandoned" && taskDay(t) === target)
      .map((t) => titleKey(t.title)),
  );
  const seen = new Set<string>();
  const projected: T[] = [];
  for (const task of tasks) {
    if (task.deletedAt || task.status !== "pending" || !task.recurrence) continue;
    const anchor = taskDay(task);
    const title = titleKey(task.title);
    if (!anchor || !occursOnDate(anchor, task.recurrence, target) || presentTitles.has(title)) continue;
    const key = `${title}\u0000${task.recurrence}`;
    if (seen.has(key)) continue;
    seen.add(key);
    projected.push(task);
  }
  return projected;
}

function shiftInstant(instant: string | null | undefined, days: number): string | null {
  if (!instant) return null;
  const parsed = new Date(instant);
  if (Number.isNaN(parsed.getTime())) return null;
  const shifted = new Date(
    parsed.getFullYear(),
    parsed.getMonth(),
    parsed.getDate() + days,
    parsed.getHours(),
    parsed.getMinutes(),
    parsed.getSeconds(),
    0,
  );
  return shifted.toISOString();
}

/** Moves start and due to `targetDate`, keeping their local wall-clock times. */
export function shiftTaskToDate(
  startAt: string | null | undefined,
  dueAt: string | null | undefined,
  scheduledDate: string,
  targetDate: string,
): { startAt: string | null; dueAt: string | null } {
  const base = dateOfInstant(startAt) ?? scheduledDate;
  const days = daysBetween(base, targetDate);
  return { startAt: shiftInstant(startAt, days), dueAt: shiftInstant(dueAt, days) };
}

export function recurrenceLabel(recurrence: string | null | undefined, locale: Locale | string = "zh-CN"): string {
  if (!recurrence) return "";
  const en = locale === "en";
  if (recurrence === "daily") return en ? "Daily" : "每日";
  if (recurrence === "weekdays") return en ? "Weekdays" : "工作日";
  return en ? "Weekly" : "每周";
}

export function recurrenceDetailLabel(
  recurrence: string | null | undefined,
  date: string | null | undefined,
  locale: Locale | string,
): string {
  if (!recurrence) return "";
  if (recurrence === "weekly" && date) {
    const day = weekdayOfDate(date);
    return locale === "en" ? `Weekly · ${EN_WEEKDAYS[day]}` : `每周${ZH_WEEKDAYS[day]}`;
  }
  return recurrenceLabel(recurrence, locale);
}

export interface PriorityOption {
  value: string;
  label: string;
  short: string;
}

const PRIORITY_LABELS: Record<string, { zh: string; en: string }> = {
  P0: { zh: "P0 必做", en: "P0 Must" },
  P1: { zh: "P1 优先", en: "P1 High" },
  P2: { zh: "P2 常规", en: "P2 Norm" },
  P3: { zh: "P3 稍后", en: "P3 Later" },
};

// The style argument is kept for callers that pass one; every style shows the codes.
export function priorityOptions(_style: string = "code", locale: Locale | string = "zh-CN"): PriorityOption[] {
  return Object.entries(PRIORITY_LABELS).map(([value, label]) => ({
    value,
    label: locale === "zh-CN" ? label.zh : label.en,
    short: value,
  }));
}

/** The fields that tell whether a task carries focus metadata worth showing. */
export interface FocusMetadataFields {
  focusState?: string | null;
  attentionMessage?: string | null;
  sourceApp?: string | null;
  sourceBundleId?: string | null;
  sourceWindowTitle?: string | null;
  sourcePid?: number | null;
  sourceCwd?: string | null;
}

export function hasFocusMetadata(task: FocusMetadataFields, force = false): boolean {
  if (force) return true;
  if (task.focusState && task.focusState !== "focusing") return true;
  if (task.attentionMessage) return true;
  return Boolean(task.sourceApp || task.sourceBundleId || task.sourceWindowTitle || task.sourcePid || task.sourceCwd);
}

// ---- the time-range editor's helpers: local date texts, time texts and the month grid ----

const TIME_TEXT = /^([01]\d|2[0-3]):[0-5]\d$/;
const DATE_TEXT = /^(\d{4})-(\d{2})-(\d{2})$/;
const EN_MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

/** The 48 half-hour slots of the pickers, starting at seven in the morning and wrapping past midnight. */
export const halfHourSlots: readonly string[] = Array.from({ length: 48 }, (_, i) => {
  const minutes = (7 * 60 + i * 30) % (24 * 60);
  return `${pad2(Math.floor(minutes / 60))}:${pad2(minutes % 60)}`;
});

/** The end-time offsets of the range editor, in minutes. */
export const quickOffsets: readonly number[] = [15, 30, 45, 60, 120];

/** A moment's local date text. */
export function toDateText(moment: Date): string {
  return formatLocalDate(moment);
}

/** A moment's local hours and minutes, seconds dropped rather than rounded. */
export function toTimeText(moment: Date): string {
  return `${pad2(moment.getHours())}:${pad2(moment.getMinutes())}`;
}

export function isValidTimeText(text: string | null | undefined): boolean {
  return typeof text === "string" && TIME_TEXT.test(text);
}

/** The parts of a well-formed date text that names a real calendar day, else null. */
function dateParts(date: string | null | undefined): { year: number; month: number; day: number } | null {
  const match = typeof date === "string" ? DATE_TEXT.exec(date) : null;
  if (!match) return null;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const check = new Date(year, month - 1, day, 12);
  if (check.getFullYear() !== year || check.getMonth() !== month - 1 || check.getDate() !== day) return null;
  return { year, month, day };
}

/** The local moment of a date and time text, or null when either does not form one. */
function localMoment(date: string, time: string): Date | null {
  const parts = dateParts(date);
  if (!parts || !isValidTimeText(time)) return null;
  const [hours, minutes] = time.split(":").map(Number);
  return new Date(parts.year, parts.month - 1, parts.day, hours, minutes, 0, 0);
}

/** The instant of a local date and time as a UTC text ("…Z"), as the pages store start and due times. */
export function combineDateTime(date: string | null | undefined, time: string | null | undefined): string | null {
  if (!date || !time) return null;
  const moment = localMoment(date, time);
  return moment ? moment.toISOString() : null;
}

/** The date n calendar days later. */
export const addDays = addDaysToDate;

/** The same day n months later, cut to the last day of a shorter month; an invalid text comes back as it is. */
export function addMonths(date: string, n: number): string {
  const parts = dateParts(date);
  if (!parts) return date;
  const first = new Date(parts.year, parts.month - 1 + n, 1, 12);
  const lastDay = new Date(first.getFullYear(), first.getMonth() + 1, 0, 12).getDate();
  first.setDate(Math.min(parts.day, lastDay));
  return formatLocalDate(first);
}

export interface MonthCell {
  dateStr: string;
  day: number;
  inCurrentMonth: boolean;
}

/** The calendar of a month (0-based), Monday first: 35 cells, or 42 when the month needs six rows. */
export function buildMonthGrid(year: number, month: number): MonthCell[] {
  const first = new Date(year, month, 1, 12);
  const leading = (first.getDay() + 6) % 7;
  const daysInMonth = new Date(year, month + 1, 0, 12).getDate();
  const count = leading + daysInMonth > 35 ? 42 : 35;
  const start = new Date(year, month, 1 - leading, 12);
  return Array.from({ length: count }, (_, i) => {
    const cell = new Date(start.getFullYear(), start.getMonth(), start.getDate() + i, 12);
    return {
      dateStr: formatLocalDate(cell),
      day: cell.getDate(),
      inCurrentMonth: cell.getMonth() === first.getMonth(),
    };
  });
}

/** The year and 0-based month of a date text; the current month when the text is invalid. */
export function monthOf(date: string | null | undefined, now: Date = new Date()): { year: number; month: number } {
  const parts = dateParts(date);
  if (!parts) return { year: now.getFullYear(), month: now.getMonth() };
  return { year: parts.year, month: parts.month - 1 };
}

export function formatMonthTitle(year: number, month: number, locale: Locale | string): string {
  if (locale === "en") return `${EN_MONTHS[month]} ${year}`;
  return `${year}年${month + 1}月`;
}

/** Rounded whole minutes from the start to the end, or null when either is not an instant or the span is not positive. */
export function minutesBetween(startDate: string, startTime: string, endDate: string, endTime: string): number | null {
  const start = localMoment(startDate, startTime);
  const end = localMoment(endDate, endTime);
  if (!start || !end) return null;
  const minutes = Math.round((end.getTime() - start.getTime()) / 60_000);
  return minutes > 0 ? minutes : null;
}

/** The local date and time `minutes` later, or null for a non-positive count or an invalid start. */
export function addMinutesToDateTime(
  date: string,
  time: string,
  minutes: number,
): { date: string; time: string } | null {
  if (!(minutes > 0)) return null;
  const start = localMoment(date, time);
  if (!start) return null;
  const end = new Date(start.getTime() + minutes * 60_000);
  return { date: toDateText(end), time: toTimeText(end) };
}

export function weekdayLabel(date: string, locale: Locale | string): string {
  if (!dateParts(date)) return "";
  const day = weekdayOfDate(date);
  return locale === "en" ? EN_WEEKDAYS[day] : `周${ZH_WEEKDAYS[day]}`;
}

/** The words the range editor uses for a day near today. */
export interface RelativeDayStrings {
  today: string;
  tomorrow: string;
  dayAfter: string;
}

export function relativeDayLabel(date: string, today: string, strings: RelativeDayStrings): string {
  if (!date || date === today) return strings.today;
  if (date === addDays(today, 1)) return strings.tomorrow;
  if (date === addDays(today, 2)) return strings.dayAfter;
  return date.slice(5, 10);
}

/** The current time with the minutes floored to the half hour. */
export function currentHalfHour(now: Date = new Date()): string {
  return `${pad2(now.getHours())}:${now.getMinutes() < 30 ? "00" : "30"}`;
}
