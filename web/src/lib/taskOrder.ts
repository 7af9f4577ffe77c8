// The order tasks are shown in, the focus time on the clock right now, and the small time and
// estimate texts the task card, the panel and the range editor share. Pure functions: each takes
// the current instant as its last argument so that one render reads one clock.
import type { Snapshot, Task } from "../records";
import { clampRolloverHour, logicalDayStart } from "./dates";

export const priorityWeights: Readonly<Record<string, number>> = { P0: 1, P1: 0.75, P2: 0.45, P3: 0.15 };
export const priorityRanks: Readonly<Record<string, number>> = { P0: 0, P1: 1, P2: 2, P3: 3 };

const DEFAULT_WEIGHT = 0.45;
const DEFAULT_RANK = 2;
/** Scores closer than this count as equal, so float noise never reorders the user's list. */
const SCORE_EPSILON = 0.0001;

type OrderFields = Pick<Task, "status" | "priority" | "dueAt" | "estimatedMin" | "manualOrder" | "createdAt">;

function pad2(n: number): string {
  return String(n).padStart(2, "0");
}

/** Milliseconds of an RFC 3339 text, or null when it is absent or does not parse. */
function instantMs(instant: string | null | undefined): number | null {
  if (!instant) return null;
  const ms = new Date(instant).getTime();
  return Number.isNaN(ms) ? null : ms;
}

function ownValue(table: Readonly<Record<string, number>>, key: string, fallback: number): number {
  return Object.prototype.hasOwnProperty.call(table, key) ? table[key] : fallback;
}

export function isOverdue(task: Pick<Task, "status" | "dueAt">, now: Date = new Date()): boolean {
  if (task.status !== "pending") return false;
  const due = instantMs(task.dueAt);
  return due !== null && due < now.getTime();
}

export function isDueSoon(task: Pick<Task, "status" | "dueAt">, now: Date = new Date(), windowMin = 15): boolean {
  if (task.status !== "pending") return false;
  const due = instantMs(task.dueAt);
  return due !== null && (due - now.getTime()) / 60_000 <= windowMin;
}

function dueUrgency(dueAt: string | null | undefined, now: Date): number {
  const due = instantMs(dueAt);
  if (due === null) return 0.15;
  const minutesLeft = (due - now.getTime()) / 60_000;
  if (minutesLeft <= 0) return 1;
  if (minutesLeft <= 30) return 0.92;
  if (minutesLeft <= 120) return 0.72;
  if (minutesLeft <= 360) return 0.45;
  return 0.2;
}

function sizeFactor(estimatedMin: number | null | undefined): number {
  if (estimatedMin === null || estimatedMin === undefined) return 0.5;
  if (estimatedMin <= 30) return 1;
  if (estimatedMin <= 60) return 0.7;
  return 0.4;
}

export function smartScore(task: Pick<Task, "priority" | "dueAt" | "estimatedMin">, now: Date = new Date()): number {
  const weight = ownValue(priorityWeights, task.priority, DEFAULT_WEIGHT);
  return 0.35 * weight + 0.5 * dueUrgency(task.dueAt, now) + 0.15 * sizeFactor(task.estimatedMin);
}

function compareManual(a: OrderFields, b: OrderFields): number {
  if (a.manualOrder !== b.manualOrder) return a.manualOrder - b.manualOrder;
  return (a.createdAt ?? "").localeCompare(b.createdAt ?? "");
}

function compareSmart(a: OrderFields, b: OrderFields, now: Date): number {
  const aOverdue = isOverdue(a, now);
  const bOverdue = isOverdue(b, now);
  if (aOverdue !== bOverdue) return aOverdue ? -1 : 1;
  if (aOverdue && bOverdue) {
    const rank = ownValue(priorityRanks, a.priority, DEFAULT_RANK) - ownValue(priorityRanks, b.priority, DEFAULT_RANK);
    if (rank !== 0) return rank;
    const due = (instantMs(a.dueAt) ?? 0) - (instantMs(b.dueAt) ?? 0);
    if (due !== 0) return due;
  }
  const scores = smartScore(b, now) - smartScore(a, now);
  if (Math.abs(scores) > SCORE_EPSILON) return scores;
  return a.manualOrder - b.manualOrder;
}

/** A sorted copy: "manual" keeps the user's order, anything else is the smart order. */
export function sortTasks<T extends OrderFields>(tasks: readonly T[], sortMode: string, now: Date = new Date()): T[] {
  const copy = [...tasks];
  if (sortMode === "manual") return copy.sort(compareManual);
  return copy.sort((a, b) => compareSmart(a, b, now));
}

/** Seconds booked so far plus the running interval, whole seconds. */
export function liveFocusedSeconds(
  task: Pick<Task, "actualSec" | "isFocused" | "focusStartedAt">,
  now: Date = new Date(),
): number {
  const booked = task.actualSec ?? 0;
  if (!task.isFocused) return booked;
  const started = instantMs(task.focusStartedAt);
  if (started === null) return booked;
  return booked + Math.max(0, Math.floor((now.getTime() - started) / 1000));
}

/**
 * The day's focus seconds: the stored total plus the running intervals of today's and the
 * rollover list's tasks, each counted from the start of the logical day at the latest. The day
 * starts where the store's does (the rollover hour in elapsed time after local midnight), so
 * the page never counts a second the store books for the previous day.
 */
export function todayFocusedSeconds(
  snapshot: Pick<Snapshot, "logicalToday" | "todayTasks" | "rolloverTasks" | "todayFocusedSec"> & {
    settings?: Pick<Snapshot["settings"], "rolloverHour"> | null;
  },
  now: Date = new Date(),
): number {
  const hour = clampRolloverHour(snapshot.settings?.rolloverHour);
  const dayStartMs = logicalDayStart(snapshot.logicalToday ?? "", hour);
  const dayStart = Number.isNaN(dayStartMs) ? 0 : dayStartMs;
  const seen = new Set<string>();
  let total = snapshot.todayFocusedSec ?? 0;
  for (const task of [...(snapshot.todayTasks ?? []), ...(snapshot.rolloverTasks ?? [])]) {
    if (seen.has(task.id)) continue;
    seen.add(task.id);
    if (task.status !== "pending" || !task.isFocused) continue;
    const started = instantMs(task.focusStartedAt);
    if (started === null) continue;
    total += Math.max(0, Math.floor((now.getTime() - Math.max(started, dayStart)) / 1000));
  }
  return total;
}

export function toLocalDateKey(instant: string | null | undefined): string | null {
  const ms = instantMs(instant);
  if (ms === null) return null;
  const moment = new Date(ms);
  return `${moment.getFullYear()}-${pad2(moment.getMonth() + 1)}-${pad2(moment.getDate())}`;
}

function hoursNumber(minutes: number): string {
  return String(Math.round((minutes / 60) * 100) / 100);
}

export function minutesToHoursText(minutes: number | null | undefined): string {
  if (minutes === null || minutes === undefined || !(minutes > 0)) return "";
  return hoursNumber(minutes);
}

export function formatHoursShort(minutes: number | null | undefined): string {
  if (minutes === null || minutes === undefined || !(minutes > 0)) return "0h";
  return `${hoursNumber(minutes)}h`;
}

export function formatClock(instant: string | null | undefined): string | null {
  const ms = instantMs(instant);
  if (ms === null) return null;
  const moment = new Date(ms);
  return `${pad2(moment.getHours())}:${pad2(moment.getMinutes())}`;
}

/** The clock time alone on the reference day, else "MM-DD HH:MM". */
export function formatTaskTime(instant: string | null | undefined, referenceDate?: string | null): string | null {
  const clock = formatClock(instant);
  if (clock === null) return null;
  const dateKey = toLocalDateKey(instant) as string;
  if (referenceDate && referenceDate === dateKey) return clock;
  return `${dateKey.slice(5, 7)}-${dateKey.slice(8, 10)} ${clock}`;
}
