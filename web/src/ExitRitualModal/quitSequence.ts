// What quitting from the wrap-up does, in order: the ambient sound fades out, every running
// focus timer is paused (booking its time), then the application is asked to quit.

export interface QuitSteps {
  stopAmbient: () => void;
  /** Pauses one running timer; a failure does not stop the quit. */
  pauseFocus: (taskId: string) => Promise<unknown>;
  quitApp: () => Promise<void>;
}

export async function runQuitSequence(
  focusedTasks: readonly { id: string; focusStartedAt: string | null }[],
  steps: QuitSteps,
): Promise<void> {
  steps.stopAmbient();
  for (const task of focusedTasks) {
    if (!task.focusStartedAt) continue;
    try {
      await steps.pauseFocus(task.id);
    } catch {
      // The next timer is paused all the same, and the application still quits.
    }
  }
  await steps.quitApp();
}
