// The panel frame's rules without the screen: the mute menu's values, the focus figures, and
// the task lists that the calendar and the trajectory views are given.
import type { Settings, Task } from "../records";

export type MuteChoice = "1h" | "2h" | "today" | "forever" | "resume";

/** The settings after a choice of the mute menu at `now`; instants in UTC with milliseconds. */
export function applyMuteChoice(settings: Settings, choice: MuteChoice, now: Date): Settings {
  switch (choice) {
    case "1h":
      return {
        ...settings,
        remindersMuted: false,
        remindersMutedUntil: new Date(now.getTime() + 3_600_000).toISOString(),
      };
    case "2h":
      return {
        ...settings,
        remindersMuted: false,
        remindersMutedUntil: new Date(now.getTime() + 7_200_000).toISOString(),
      };
    case "today": {
      const end = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 23, 59, 59, 0);
      return { ...settings, remindersMuted: false, remindersMutedUntil: end.toISOString() };
    }
    case "forever":
      return { ...settings, remindersMuted: true, remindersMutedUntil: null };
    case "resume":
      return { ...settings, remindersMuted: false, remindersMutedUntil: null };
  }
}

export const SMALL_RING = 43.98;
export const LARGE_RING = 113.1;
const BAR_SHAPE = [0.42, 0.72, 0.95, 0.65, 0.84];

export interface FocusFigures {
  minutes: number;
  smallOffset: number;
  largeOffset: number;
  /** Five bar heights in percent. */
  bars: number[];
}

export function focusFigures(todayFocusedSec: number): FocusFigures {
  const minutes = Math.max(0, Math.round(todayFocusedSec / 60));
  const p = Math.min(1, minutes / 180);
  const s = Math.min(1, Math.max(0.18, minutes / 90));
  return {
    minutes,
    smallOffset: SMALL_RING * (1 - Math.max(0.08, p)),
    largeOffset: LARGE_RING * (1 - Math.max(0.06, p)),
    bars: BAR_SHAPE.map((b) => Math.max(20, Math.round(b * s * 100))),
  };
}

/** One task per id, a later list replacing what an earlier one gave. */
export function mergeById(...lists: ReadonlyArray<readonly Task[]>): Task[] {
  const byId = new Map<string, Task>();
  for (const list of lists) for (const task of list) byId.set(task.id, task);
  return [...byId.values()];
}

/** Puts a task into the list of tasks on other days, replacing an older entry of it. */
export function withOtherDayTask(list: readonly Task[], task: Task): Task[] {
  return [...list.filter((t) => t.id !== task.id), task];
}
