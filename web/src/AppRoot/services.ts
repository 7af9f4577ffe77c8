// What the root component uses of the reminder engine, the sounds, the capture grammar, the
// appearance preferences and the live focus total. Where those modules have not landed yet,
// the least stand-in that keeps the root working sits here; swap in the real import when one does.
import type { Settings } from "../records";
import { logicalDate } from "../lib/dates";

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

export { setDndSuppressed } from "../ambient";

export { parseQuickCapture, captureTaskInput } from "../capture";

export { loadAppearancePrefs, subscribeAppearance, type AppearancePrefs } from "../appearance";

export { todayFocusedSeconds } from "../lib/taskOrder";

/** The logical today of now under the settings' rollover hour (4 without settings). */
export function currentLogicalToday(settings: Settings | null | undefined, now = new Date()): string {
  return logicalDate(now, settings?.rolloverHour ?? 4);
}
