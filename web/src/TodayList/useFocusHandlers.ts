// How today's list hands focus and completion to the root: landing marks for tasks that move
// between the focus strip and the list, and the relay offer after the last focused task is done.
import { useMemo, useRef } from "react";
import type { Task } from "../records";

export interface FocusHandlerDeps {
  /** Today's pending tasks in the list order, focused ones included. */
  pendingToday: Task[];
  markLanding: (id: string) => void;
  offerRelay: (id: string) => void;
  clearRelay: () => void;
  onToggleFocus: (id: string) => Promise<void>;
  onAddToFocusQueue: (id: string) => Promise<void>;
  onStopFocus: (id: string) => Promise<void>;
  onToggleCompleteWithUndo: (task: Task) => Promise<void>;
  onRestoreDeletedTask: (id: string) => Promise<void>;
}

/** The task to offer next when `task`, the only focused one, is being completed. */
export function relayCandidate(task: Task, pendingToday: readonly Task[]): Task | null {
  if (task.status !== "pending" || !task.isFocused) return null;
  const focused = pendingToday.filter((t) => t.isFocused);
  if (focused.length !== 1 || focused[0].id !== task.id) return null;
  return pendingToday.find((t) => !t.isFocused && t.id !== task.id) ?? null;
}

export function useFocusHandlers(deps: FocusHandlerDeps) {
  const depsRef = useRef(deps);
  depsRef.current = deps;
  return useMemo(
    () => ({
      focus: (id: string) => {
        const d = depsRef.current;
        d.clearRelay();
        d.markLanding(id);
        void d.onToggleFocus(id);
      },
      queue: (id: string) => {
        const d = depsRef.current;
        d.markLanding(id);
        void d.onAddToFocusQueue(id);
      },
      stop: (id: string) => {
        const d = depsRef.current;
        d.markLanding(id);
        void d.onStopFocus(id);
      },
      complete: async (task: Task) => {
        const d = depsRef.current;
        const candidate = relayCandidate(task, d.pendingToday);
        if (task.status === "completed") d.markLanding(task.id);
        await d.onToggleCompleteWithUndo(task);
        if (candidate) depsRef.current.offerRelay(candidate.id);
      },
      restoreDeleted: async (id: string) => {
        await depsRef.current.onRestoreDeletedTask(id);
        depsRef.current.markLanding(id);
      },
    }),
    [],
  );
}

export type FocusHandlers = ReturnType<typeof useFocusHandlers>;
