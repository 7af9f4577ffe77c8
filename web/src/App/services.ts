// What the root component uses of the reminder engine, the sounds, the capture grammar, the
// appearance preferences and the live focus total. Where those modules have not landed yet,
// the least stand-in that keeps the root working sits here; swap in the real import when one does.
import type { Settings, Snapshot } from "../records";
import { clampRolloverHour, logicalDate, logicalDayStart } from "../lib/dates";

export {
  computeTaskAlerts,
  isRemindersMuted,
  nextPeriodicReminder,
  notifyOs,
  playAlertChime,
  playCompletionChime,
  type PeriodicRuleState,
  type TaskAlert,
} from "../reminders";

// Stand-in of the ambient sounds: nothing to silence until they land.
export function setDndSuppressed(_suppressed: boolean): void {}

export { parseQuickCapture, captureTaskInput } from "../capture";

export interface AppearancePrefs {
  aiAmbientFeedback: boolean;
}

// Stand-in of the appearance preferences: the defaults, applied once.
export function loadAppearancePrefs(): AppearancePrefs {
  return { aiAmbientFeedback: true };
}

export function subscribeAppearance(listener?: (prefs: AppearancePrefs) => void): () => void {
  listener?.(loadAppearancePrefs());
  return () => {};
}

/**
 * The day's focus seconds at `now`: the stored total plus the running intervals of today's
 * and the rollover list's tasks, each counted from the start of the logical day at the latest.
 */
export function todayFocusedSeconds(snapshot: Snapshot, now: Date): number {
  const hour = clampRolloverHour(snapshot.settings?.rolloverHour);
  const dayStartMs = logicalDayStart(snapshot.logicalToday, hour);
  const dayStart = Number.isNaN(dayStartMs) ? 0 : dayStartMs;
  const seen = new Set<string>();
  let total = snapshot.todayFocusedSec;
  for (const task of [...snapshot.todayTasks, ...snapshot.rolloverTasks]) {
    if (seen.has(task.id)) continue;
    seen.add(task.id);
    if (task.status !== "pending" || !task.isFocused || !task.focusStartedAt) continue;
    const started = new Date(task.focusStartedAt).getTime();
    if (Number.isNaN(started)) continue;
    total += Math.max(0, Math.floor((now.getTime() - Math.max(started, dayStart)) / 1000));
  }
  return total;
}

/** The logical today of now under the settings' rollover hour (4 without settings). */
export function currentLogicalToday(settings: Settings | null | undefined, now = new Date()): string {
  return logicalDate(now, settings?.rolloverHour ?? 4);
}
