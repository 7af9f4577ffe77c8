// The reminder engine, its notifications and its chimes.
export {
  computeTaskAlerts,
  isInQuietRange,
  isMinuteInRange,
  isPeriodicReminderActive,
  isRemindersMuted,
  nextPeriodicReminder,
  parseClockMinutes,
  type PeriodicRuleState,
  type TaskAlert,
} from "./engine";
export { notifyOs } from "./notify";
export { createChimes, playAlertChime, playCompletionChime, type Chimes } from "./chimes";
export { ALERT_KEYS_STORAGE_KEY, storedAlertKeys, type AlertKeyStore } from "./alertKeys";
