// The range editor's rules, free of React: what each action does to the four texts and which
// estimate it sends. The editor owns none of the texts; these functions compute the next change.
import {
  addDays,
  addMinutesToDateTime,
  daysBetween,
  isValidTimeText,
  minutesBetween,
  toDateText,
  toTimeText,
} from "../lib/dates";

export interface RangeTexts {
  startDate: string;
  startTime: string;
  dueDate: string;
  dueTime: string;
}

export interface TimeRangeChange extends RangeTexts {
  /** Present only when the editor decided an estimate; absent keeps the caller's. */
  estimatedMin?: number;
}

/** What the rules read besides the four texts. */
export interface RangeContext {
  /** The logical today of the caller. */
  today: string;
  /** The caller's estimate in minutes, or null. */
  estimate: number | null;
  now: Date;
}

/** A range longer than this (12 h) is a span of days, not an estimate. */
const MAX_DERIVED_ESTIMATE = 720;
const DEFAULT_PUSH_MIN = 60;
const NOW_PRESET_MAX = 480;

export type PresetId = "now1h" | "morning" | "afternoon" | "evening" | "tomorrow";

export const dayPresets: Readonly<
  Record<"morning" | "afternoon" | "evening", { start: string; end: string; minutes: number }>
> = {
  morning: { start: "09:30", end: "12:00", minutes: 150 },
  afternoon: { start: "14:00", end: "18:00", minutes: 240 },
  evening: { start: "19:30", end: "21:30", minutes: 120 },
};

export function effectiveStartDate(r: RangeTexts, today: string): string {
  return r.startDate || today;
}

export function effectiveEndDate(r: RangeTexts, today: string): string {
  return r.dueDate || r.startDate || today;
}

export interface RangeView {
  startDate: string;
  endDate: string;
  crossDay: boolean;
  duration: number | null;
  daySpan: number;
}

export function viewOf(r: RangeTexts, today: string): RangeView {
  const startDate = effectiveStartDate(r, today);
  const endDate = effectiveEndDate(r, today);
  const crossDay =
    (r.startDate !== "" && r.dueDate !== "" && r.startDate !== r.dueDate) ||
    (r.startTime === "" && r.dueDate !== "" && r.dueDate !== today);
  const duration = r.startTime && r.dueTime ? minutesBetween(startDate, r.startTime, endDate, r.dueTime) : null;
  const daySpan = r.startDate && r.dueDate && r.dueDate > r.startDate ? daysBetween(r.startDate, r.dueDate) + 1 : 1;
  return { startDate, endDate, crossDay, duration, daySpan };
}

/** The change to send: a fixed estimate when the action decided one, else the range's own when it is short enough. */
export function withEstimate(r: RangeTexts, today: string, fixed?: number): TimeRangeChange {
  const change: TimeRangeChange = {
    startDate: r.startDate,
    startTime: r.startTime,
    dueDate: r.dueDate,
    dueTime: r.dueTime,
  };
  if (fixed !== undefined) return { ...change, estimatedMin: fixed };
  if (r.startTime && r.dueTime) {
    const minutes = minutesBetween(effectiveStartDate(r, today), r.startTime, effectiveEndDate(r, today), r.dueTime);
    if (minutes !== null && minutes <= MAX_DERIVED_ESTIMATE) change.estimatedMin = minutes;
  }
  return change;
}

/** Moves the end after the start when it is not: start plus the caller's estimate, else one hour. */
export function pushEnd(r: RangeTexts, ctx: RangeContext): RangeTexts {
  if (!isValidTimeText(r.startTime) || !isValidTimeText(r.dueTime)) return r;
  const startDate = effectiveStartDate(r, ctx.today);
  const endDate = effectiveEndDate(r, ctx.today);
  if (minutesBetween(startDate, r.startTime, endDate, r.dueTime) !== null) return r;
  const minutes = ctx.estimate !== null && ctx.estimate > 0 ? ctx.estimate : DEFAULT_PUSH_MIN;
  const end = addMinutesToDateTime(startDate, r.startTime, minutes);
  return end ? { ...r, dueDate: end.date, dueTime: end.time } : r;
}

export const cleared: RangeTexts = { startDate: "", startTime: "", dueDate: "", dueTime: "" };

/** A range of `minutes` from the given start, sending those minutes as the estimate. */
function fixedSpan(startDate: string, startTime: string, minutes: number): TimeRangeChange {
  const end = addMinutesToDateTime(startDate, startTime, minutes);
  return {
    startDate,
    startTime,
    dueDate: end?.date ?? startDate,
    dueTime: end?.time ?? startTime,
    estimatedMin: minutes,
  };
}

export function applyPreset(preset: PresetId, r: RangeTexts, ctx: RangeContext): TimeRangeChange {
  const { today } = ctx;
  if (preset === "now1h") {
    const minutes = ctx.estimate !== null && ctx.estimate >= 1 && ctx.estimate <= NOW_PRESET_MAX ? ctx.estimate : 60;
    return fixedSpan(toDateText(ctx.now), toTimeText(ctx.now), minutes);
  }
  if (preset === "tomorrow") {
    const startDate = addDays(today, 1);
    if (!r.startTime && !r.dueTime) {
      return { startDate, startTime: "09:30", dueDate: startDate, dueTime: "12:00", estimatedMin: 150 };
    }
    const startTime = r.startTime || "09:30";
    const dueTime = r.dueTime || "12:00";
    let span = 0;
    if (r.startDate && r.dueDate && r.dueDate > r.startDate) span = daysBetween(r.startDate, r.dueDate);
    else if (r.startTime && r.dueTime && !(r.dueTime > r.startTime)) span = 1;
    // A start time without an end (or the reverse) would otherwise leave 12:00 before the start.
    return withEstimate(pushEnd({ startDate, startTime, dueDate: addDays(startDate, span), dueTime }, ctx), today);
  }
  const day = dayPresets[preset];
  return { startDate: today, startTime: day.start, dueDate: today, dueTime: day.end, estimatedMin: day.minutes };
}

export function isPresetSelected(preset: PresetId, r: RangeTexts, today: string): boolean {
  if (preset === "now1h") return false;
  if (preset === "tomorrow") return r.startDate === addDays(today, 1);
  const day = dayPresets[preset];
  return r.startDate === today && r.startTime === day.start && r.dueTime === day.end;
}

export function pickStartDate(date: string, r: RangeTexts, ctx: RangeContext): TimeRangeChange {
  const dueDate = !r.dueDate || r.dueDate < date ? date : r.dueDate;
  let next: RangeTexts = { ...r, startDate: date, dueDate };
  if (dueDate === date) next = pushEnd(next, ctx);
  return withEstimate(next, ctx.today);
}

/** Whether the end calendar refuses a day: before the start once a start time is set. */
export function isEndDateDisabled(date: string, r: RangeTexts, today: string): boolean {
  return r.startTime !== "" && date < effectiveStartDate(r, today);
}

export function pickEndDate(date: string, r: RangeTexts, ctx: RangeContext): TimeRangeChange {
  const startDate = effectiveStartDate(r, ctx.today);
  const dueDate = isEndDateDisabled(date, r, ctx.today) ? startDate : date;
  let next: RangeTexts = { ...r, dueDate };
  if (dueDate === startDate) next = pushEnd(next, ctx);
  return withEstimate(next, ctx.today);
}

export function pickStartTime(time: string, r: RangeTexts, ctx: RangeContext): TimeRangeChange {
  const startDate = effectiveStartDate(r, ctx.today);
  let next: RangeTexts = { ...r, startDate, startTime: time };
  if (!r.dueTime && ctx.estimate !== null && ctx.estimate > 0) {
    const end = addMinutesToDateTime(startDate, time, ctx.estimate);
    if (end) next = { ...next, dueDate: end.date, dueTime: end.time };
  } else if (r.dueTime) {
    next = pushEnd(next, ctx);
  }
  return withEstimate(next, ctx.today);
}

export function pickEndTime(time: string, r: RangeTexts, ctx: RangeContext): TimeRangeChange {
  const startDate = effectiveStartDate(r, ctx.today);
  let dueDate = r.dueDate || (r.startTime ? startDate : ctx.today);
  // With a start time the end falls on the start day, or the next one when it is not later:
  // a multi-day end picked earlier is not kept.
  if (r.startTime) dueDate = time > r.startTime ? startDate : addDays(startDate, 1);
  return withEstimate({ ...r, dueDate, dueTime: time }, ctx.today);
}

export function applyOffset(minutes: number, r: RangeTexts, ctx: RangeContext): TimeRangeChange {
  const startDate = r.startTime ? effectiveStartDate(r, ctx.today) : ctx.today;
  return fixedSpan(startDate, r.startTime || toTimeText(ctx.now), minutes);
}

/** Typed text with everything but digits and ":" dropped, cut to five characters. */
export function cleanTypedTime(text: string): string {
  return text.replace(/[^0-9:]/g, "").slice(0, 5);
}

/** The change a typed start time makes, or null when the field keeps its old value. */
export function typeStartTime(raw: string, r: RangeTexts, ctx: RangeContext): TimeRangeChange | null {
  const text = cleanTypedTime(raw);
  const valid = isValidTimeText(text);
  if (text.length === 5 && !valid) return null;
  const startDate = effectiveStartDate(r, ctx.today);
  if (!valid) return { ...r, startDate, startTime: text };
  return withEstimate(pushEnd({ ...r, startDate, startTime: text }, ctx), ctx.today);
}

/** The change a typed end time makes, or null when the field keeps its old value. */
export function typeEndTime(raw: string, r: RangeTexts, ctx: RangeContext): TimeRangeChange | null {
  const text = cleanTypedTime(raw);
  const valid = isValidTimeText(text);
  if (text.length === 5 && !valid) return null;
  let dueDate = effectiveEndDate(r, ctx.today);
  if (!valid) return { ...r, dueDate, dueTime: text };
  if (isValidTimeText(r.startTime)) {
    const startDate = effectiveStartDate(r, ctx.today);
    if (dueDate < startDate) dueDate = startDate;
    if (minutesBetween(startDate, r.startTime, dueDate, text) === null) dueDate = addDays(startDate, 1);
  }
  return withEstimate({ ...r, dueDate, dueTime: text }, ctx.today);
}
