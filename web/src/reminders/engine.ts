// The reminder rules the main page runs on its plan tick: which task alerts are due (a due
// time near or past, a start time come), which periodic reminder is due, and whether reminders
// are muted. Pure functions of their inputs and the clock; the caller owns the fired keys and
// the rule states for the life of the page.
import type { PeriodicReminder, Settings, Task } from "../records";

/** Per periodic rule: when its interval last started counting, and the end of a snooze (ms). */
export interface PeriodicRuleState {
  lastResetAt: number;
  snoozedUntil: number | null;
  /** The rule was outside its window at the last check. */
  pausedOutsideWindow?: boolean;
}

export interface TaskAlert {
  key: string;
  title: string;
  body: string;
  isUrgent: boolean;
  taskIds: string[];
}

const MINUTE_MS = 60_000;
const MIN_INTERVAL_MIN = 5;
const DUE_LEAD_BY_PRIORITY: Record<string, number> = { P0: 10, P1: 15 };
const DUE_TRAIL_MIN = 180;
const START_LEAD_MIN = 5;
const START_TRAIL_MIN = 10;
const BATCH_TITLES_SHOWN = 3;

const CLOCK_RE = /^([0-9]{1,2}):([0-9]{2})$/;

/** Minutes since midnight of an "HH:MM" text (9:00 is accepted), or null. */
export function parseClockMinutes(text: string | null | undefined): number | null {
  const match = CLOCK_RE.exec((text ?? "").trim());
  if (!match) return null;
  const hour = Number(match[1]);
  const minute = Number(match[2]);
  if (hour > 23 || minute > 59) return null;
  return hour * 60 + minute;
}

/** Whether a minute of the day lies in a clock range; a range whose start is after its end runs across midnight. */
export function isMinuteInRange(minute: number, start: string, end: string, includeEnd: boolean): boolean {
  const s = parseClockMinutes(start);
  const e = parseClockMinutes(end);
  if (s === null || e === null) return false;
  if (s === e && !includeEnd) return false;
  if (s <= e) return includeEnd ? minute >= s && minute <= e : minute >= s && minute < e;
  return includeEnd ? minute >= s || minute <= e : minute >= s || minute < e;
}

function minuteOfDay(now: Date): number {
  return now.getHours() * 60 + now.getMinutes();
}

export function isInQuietRange(rule: PeriodicReminder, now: Date): boolean {
  const minute = minuteOfDay(now);
  return (rule.quietRanges ?? []).some((range) => isMinuteInRange(minute, range.startTime, range.endTime, false));
}

export function isPeriodicReminderActive(rule: PeriodicReminder, now: Date): boolean {
  if (!rule.enabled) return false;
  const day = now.getDay();
  if (rule.weekdaysOnly && (day === 0 || day === 6)) return false;
  // With an unreadable bound the whole day is the window.
  if (parseClockMinutes(rule.startTime) !== null && parseClockMinutes(rule.endTime) !== null) {
    if (!isMinuteInRange(minuteOfDay(now), rule.startTime, rule.endTime, true)) return false;
  }
  return !isInQuietRange(rule, now);
}

/**
 * The first rule that is due, or null. Updates `states`: unseen rules start counting, rules
 * outside their window keep starting over, and a rule back in its window waits a full interval.
 * A returned rule stays due until the caller dismisses or snoozes it.
 */
export function nextPeriodicReminder(
  rules: readonly PeriodicReminder[],
  states: Map<string, PeriodicRuleState>,
  now: Date,
): PeriodicReminder | null {
  const nowMs = now.getTime();
  for (const rule of rules) {
    if (!rule.enabled) continue;
    const state = states.get(rule.id);
    if (!state) {
      states.set(rule.id, { lastResetAt: nowMs, snoozedUntil: null });
      continue;
    }
    if (!isPeriodicReminderActive(rule, now)) {
      states.set(rule.id, { ...state, lastResetAt: nowMs, snoozedUntil: null, pausedOutsideWindow: true });
      continue;
    }
    if (state.pausedOutsideWindow) {
      states.set(rule.id, { ...state, lastResetAt: nowMs, snoozedUntil: null, pausedOutsideWindow: false });
      continue;
    }
    if (state.snoozedUntil !== null && state.snoozedUntil !== undefined) {
      if (nowMs >= state.snoozedUntil) return rule;
      continue;
    }
    const interval = Math.max(MIN_INTERVAL_MIN, Number.isFinite(rule.intervalMin) ? rule.intervalMin : 0);
    if (nowMs - state.lastResetAt >= interval * MINUTE_MS) return rule;
  }
  return null;
}

function instantMs(text: string | null | undefined): number | null {
  if (!text) return null;
  const ms = Date.parse(text);
  return Number.isNaN(ms) ? null : ms;
}

export function isRemindersMuted(
  settings: Pick<Settings, "remindersMuted" | "remindersMutedUntil">,
  now: Date,
): boolean {
  if (settings.remindersMuted) return true;
  const until = instantMs(settings.remindersMutedUntil);
  return until !== null && until > now.getTime();
}

interface AlertCandidate {
  kind: "start" | "due";
  task: Task;
  leadMin: number;
  /** The key it is recorded under once raised. */
  recordKey: string;
}

function wholeMinutes(ms: number): number {
  return Math.floor(ms / MINUTE_MS);
}

function quoted(title: string, en: boolean): string {
  return en ? `"${title}"` : `「${title}」`;
}

function singleAlertText(candidate: AlertCandidate, urgent: boolean, en: boolean): { title: string; body: string } {
  const t = quoted(candidate.task.title, en);
  const n = candidate.leadMin;
  if (candidate.kind === "start") {
    return {
      title: en ? "Velloran Start Reminder" : "青屿待办 开始提醒",
      body:
        n <= 0
          ? en
            ? `${t} is scheduled to start now`
            : `${t}已到计划开始时间`
          : en
            ? `${t} starts in ${n} min`
            : `${t}将在 ${n} 分钟后开始`,
    };
  }
  return {
    title: urgent
      ? en
        ? "Velloran Urgent Alert"
        : "青屿待办 紧急提醒"
      : en
        ? "Velloran Task Reminder"
        : "青屿待办 任务提醒",
    body:
      n <= 0
        ? en
          ? `${t} is past its deadline`
          : `${t}已到达或超过截止时间`
        : en
          ? `${t} is due in ${n} min`
          : `${t}将在 ${n} 分钟后到期`,
  };
}

/**
 * The task alerts due at `now`: nothing, one alert, or one batch alert for several. Every
 * alert raised is recorded in `firedKeys` under the task, the kind and the due or start
 * minute, so a later tick does not raise it again but a task whose time changes is alerted anew.
 */
export function computeTaskAlerts(
  tasks: readonly Task[],
  firedKeys: Set<string>,
  now: Date,
  locale: string,
): TaskAlert[] {
  const nowMs = now.getTime();
  const candidates: AlertCandidate[] = [];
  for (const task of tasks) {
    if (task.status !== "pending") continue;
    const dueMs = instantMs(task.dueAt);
    if (dueMs !== null) {
      const lead = (dueMs - nowMs) / MINUTE_MS;
      const opening = DUE_LEAD_BY_PRIORITY[task.priority] ?? 0;
      if (lead <= opening && lead >= -DUE_TRAIL_MIN) {
        const leadMin = Math.round(lead);
        const keyOf = (phase: string) => `${task.id}:${phase}:${wholeMinutes(dueMs)}`;
        const phaseKey = keyOf(lead <= 0 ? "overdue" : "upcoming");
        const recordKey = keyOf(leadMin <= 0 ? "overdue" : "upcoming");
        // An alert raised in the last half-minute before the due time is recorded as the
        // overdue one; checking that key too keeps a tick that follows before the due time
        // (a reload runs the tick at once) from raising it a second time.
        if (!firedKeys.has(phaseKey) && !firedKeys.has(recordKey)) {
          candidates.push({ kind: "due", task, leadMin, recordKey });
        }
      }
    }
    const startMs = instantMs(task.startAt);
    if (startMs !== null) {
      const lead = (startMs - nowMs) / MINUTE_MS;
      const key = `${task.id}:start:${wholeMinutes(startMs)}`;
      if (lead >= -START_TRAIL_MIN && lead <= START_LEAD_MIN && !firedKeys.has(key)) {
        candidates.push({ kind: "start", task, leadMin: Math.round(lead), recordKey: key });
      }
    }
  }
  if (candidates.length === 0) return [];

  for (const candidate of candidates) firedKeys.add(candidate.recordKey);
  const isUrgent = candidates.some((c) => c.kind === "due" && (c.task.priority === "P0" || c.leadMin <= 0));
  const en = locale === "en";
  const stamp = wholeMinutes(nowMs);

  if (candidates.length === 1) {
    const [only] = candidates;
    return [
      { key: `${only.task.id}:${stamp}`, ...singleAlertText(only, isUrgent, en), isUrgent, taskIds: [only.task.id] },
    ];
  }
  const titles = candidates.slice(0, BATCH_TITLES_SHOWN).map((c) => c.task.title);
  const more = candidates.length > BATCH_TITLES_SHOWN;
  return [
    {
      key: `batch:${stamp}`,
      title: en ? `Velloran · ${candidates.length} Task Alerts` : `青屿待办 · ${candidates.length} 项任务时间提醒`,
      body: en ? `${titles.join(", ")}${more ? " ..." : ""}` : `${titles.join("、")}${more ? " 等" : ""}`,
      isUrgent,
      taskIds: candidates.map((c) => c.task.id),
    },
  ];
}
