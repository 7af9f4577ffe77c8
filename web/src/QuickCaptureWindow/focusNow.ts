// Focusing a task that was just captured. The snapshot is read first: with every focus slot
// taken nothing is paused. Otherwise the running timers of today are paused one after the
// other, then the new task is focused; when that fails, the paused timers run again, so the
// user's timers are never left paused for a focus that could not start.
import type { BackendApiClient } from "../lib/backendApi";
import { FOCUS_SLOTS, focusedPendingTasks } from "./captureRules";

type FocusApi = Pick<BackendApiClient, "getSnapshot" | "toggleFocus">;

/** True when the new task is in focus and running. */
export async function focusCapturedTask(api: FocusApi, logicalToday: string, taskId: string): Promise<boolean> {
  let running: string[];
  try {
    const snapshot = await api.getSnapshot(logicalToday);
    const others = focusedPendingTasks(snapshot).filter((task) => task.id !== taskId);
    if (others.length >= FOCUS_SLOTS) return false;
    running = snapshot.todayTasks
      .filter((task) => task.id !== taskId && task.status === "pending" && task.isFocused && task.focusStartedAt)
      .map((task) => task.id);
  } catch {
    return false;
  }
  const paused: string[] = [];
  try {
    for (const id of running) {
      await api.toggleFocus(id);
      paused.push(id);
    }
    await api.toggleFocus(taskId);
    return true;
  } catch {
    for (const id of paused) {
      try {
        await api.toggleFocus(id);
      } catch {
        // That timer stays paused; its time so far is booked.
      }
    }
    return false;
  }
}
