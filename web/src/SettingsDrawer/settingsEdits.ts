// The drawer's edits of the settings record: each gives a complete new record (or a new list of
// rules) from the current one, with one thing changed.
import { settingsDefault, type PeriodicReminder, type QuietTimeRange, type Settings } from "../records";

export const INTERVAL_MIN = 5;
export const INTERVAL_MAX = 480;
export const INTERVAL_STEP = 5;
const INTERVAL_FALLBACK = 60;

/** A typed interval: a whole number, 60 when it is not one or is 0, then held to 5..480. */
export function clampInterval(text: string): number {
  const parsed = Number.parseInt(text.trim(), 10);
  const minutes = Number.isNaN(parsed) || parsed === 0 ? INTERVAL_FALLBACK : parsed;
  return Math.min(INTERVAL_MAX, Math.max(INTERVAL_MIN, minutes));
}

export function stepInterval(current: number, direction: 1 | -1): number {
  return Math.min(INTERVAL_MAX, Math.max(INTERVAL_MIN, current + direction * INTERVAL_STEP));
}

/** The rule the Add button appends, with its id taken from the given instant. */
export function newRule(title: string, nowMs: number): PeriodicReminder {
  return {
    id: `rule-${nowMs}`,
    title,
    intervalMin: 60,
    startTime: "09:00",
    endTime: "18:00",
    weekdaysOnly: true,
    enabled: true,
    quietRanges: [{ startTime: "12:00", endTime: "13:30" }],
  };
}

/** The quiet range "Add quiet" appends: the lunch break, or the evening once lunch is there. */
export function nextQuietRange(rule: PeriodicReminder): QuietTimeRange {
  const hasLunch = rule.quietRanges.some((r) => r.startTime === "12:00" && r.endTime === "13:30");
  return hasLunch ? { startTime: "18:00", endTime: "19:00" } : { startTime: "12:00", endTime: "13:30" };
}

/** The record's rule list with the rule of `id` changed by `change`. */
export function withRule(
  settings: Settings,
  id: string,
  change: (rule: PeriodicReminder) => PeriodicReminder,
): PeriodicReminder[] {
  return settings.periodicReminders.map((rule) => (rule.id === id ? change(rule) : rule));
}

export type MuteChoice = "1h" | "2h" | "today" | "forever" | "resume";

/** The record after one of the mute buttons, at instant `now`. */
export function withMute(settings: Settings, choice: MuteChoice, now: Date): Settings {
  const until = (ms: number) => new Date(ms).toISOString();
  switch (choice) {
    case "1h":
      return { ...settings, remindersMuted: false, remindersMutedUntil: until(now.getTime() + 3_600_000) };
    case "2h":
      return { ...settings, remindersMuted: false, remindersMutedUntil: until(now.getTime() + 7_200_000) };
    case "today": {
      const end = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 23, 59, 59, 0);
      return { ...settings, remindersMuted: false, remindersMutedUntil: until(end.getTime()) };
    }
    case "forever":
      return { ...settings, remindersMuted: true, remindersMutedUntil: null };
    case "resume":
      return { ...settings, remindersMuted: false, remindersMutedUntil: null };
  }
}

/** The local HH:MM of an instant text; empty when it does not parse. */
export function localClock(text: string | null | undefined): string {
  if (!text) return "";
  const ms = Date.parse(text);
  if (Number.isNaN(ms)) return "";
  const at = new Date(ms);
  return `${String(at.getHours()).padStart(2, "0")}:${String(at.getMinutes()).padStart(2, "0")}`;
}

/** The capsule opacity of a record: 0.84 when it holds none. */
export function capsuleOpacityOf(settings: Settings): number {
  const value = settings.capsuleOpacity;
  return typeof value === "number" && Number.isFinite(value) ? value : settingsDefault().capsuleOpacity;
}
