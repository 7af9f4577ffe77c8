// The root's task actions: each changes the shown snapshot at once, calls the native commands,
// reloads, and on failure puts the snapshot back and reports the error.
import { useEffect, useMemo, useRef } from "react";
import type { Snapshot, Task } from "../records";
import type { BackendApiClient } from "../lib/backendApi";
import type { Locale } from "../lib/dates";
import { errorText } from "../lib/errorText";
import { getStrings } from "../i18n/strings";
import {
  applyEstimate,
  applyReorderSubtasks,
  applyStopFocus,
  applyToggleComplete,
  applyToggleSubtask,
  planAddToFocusQueue,
  planSetFocusState,
  planToggleFocus,
  type FocusPlan,
} from "./focusRules";
import { createOnboardingTasks, ONBOARDING_SOURCE } from "./onboarding";
import type { RecentDeletedTask } from "./recentDeleted";
import { captureTaskInput, currentLogicalToday, parseQuickCapture, playCompletionChime } from "./services";
import type { SnapshotLoader } from "./useSnapshotLoader";

const ESTIMATE_DEBOUNCE_MS = 300;

export interface UndoNotice {
  id: string;
  kind: "complete" | "delete";
  title: string;
  label: string;
  action: () => Promise<void>;
}

export interface TaskActionDeps {
  api: BackendApiClient;
  loader: SnapshotLoader;
  locale: Locale;
  showError: (text: string) => void;
  showUndo: (notice: UndoNotice) => void;
  rememberDeleted: (entry: RecentDeletedTask) => void;
  forgetDeleted: (id: string) => void;
  /** Whether presentation do-not-disturb is on right now. */
  isDndOn: () => boolean;
}

/**
 * What a failed action does besides putting the earlier snapshot back: "restore" shows it as it
 * was; "restore-and-reload" also asks for a fresh one, for actions whose commands may have
 * changed part of the store before one of them failed.
 */
export type FailureRecovery = "restore" | "restore-and-reload";

interface OptimisticOptions {
  onFailure: FailureRecovery;
  /** Runs once the commands succeeded, before the reload (which a busy machine makes slow). */
  onDone?: () => void;
}

export function useTaskActions(deps: TaskActionDeps) {
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const estimateTimers = useRef(new Map<string, ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const timers = estimateTimers.current;
    return () => {
      timers.forEach((timer) => clearTimeout(timer));
      timers.clear();
    };
  }, []);

  return useMemo(() => {
    const d = () => depsRef.current;
    const current = () => d().loader.snapshotRef.current;
    const reload = () => d().loader.reload();
    const soundOn = () => current()?.settings.soundEnabled !== false && !d().isDndOn();

    /**
     * Shows `change` of the current snapshot, runs `commands`, reloads. On failure the
     * snapshot taken before comes back (and is reloaded when asked) and the error shows.
     */
    async function optimistic(
      change: ((snapshot: Snapshot) => Snapshot | null) | null,
      commands: () => Promise<void>,
      { onFailure, onDone }: OptimisticOptions,
    ): Promise<void> {
      const before = current();
      if (before && change) {
        const next = change(before);
        if (next) d().loader.setSnapshot(next);
      }
      try {
        await commands();
      } catch (error) {
        if (before) d().loader.setSnapshot(before);
        if (onFailure === "restore-and-reload") await reload();
        d().showError(errorText(error));
        return;
      }
      onDone?.();
      await reload();
    }

    async function runFocusPlan(plan: FocusPlan, finish: () => Promise<unknown>): Promise<void> {
      const api = d().api;
      if (plan.evictedId) await api.stopFocus(plan.evictedId);
      for (const id of plan.pausedIds) await api.toggleFocus(id);
      await finish();
    }

    const onToggleFocus = async (id: string) => {
      let plan: FocusPlan | null = null;
      await optimistic(
        (snapshot) => {
          plan = planToggleFocus(snapshot, id, new Date());
          return plan.snapshot;
        },
        () =>
          plan
            ? runFocusPlan(plan, () => d().api.toggleFocus(id))
            : d()
                .api.toggleFocus(id)
                .then(() => undefined),
        { onFailure: "restore-and-reload" },
      );
    };

    const onAddToFocusQueue = async (id: string) => {
      const snapshot = current();
      const plan = snapshot ? planAddToFocusQueue(snapshot, id, new Date()) : null;
      if (!plan) return;
      await optimistic(
        () => plan.snapshot,
        () =>
          runFocusPlan(plan, async () => {
            await d().api.toggleFocus(id);
            await d().api.toggleFocus(id);
          }),
        { onFailure: "restore" },
      );
    };

    const onStopFocus = (id: string) =>
      optimistic(
        (s) => applyStopFocus(s, id, new Date()),
        () =>
          d()
            .api.stopFocus(id)
            .then(() => undefined),
        {
          onFailure: "restore-and-reload",
        },
      );

    const onSetFocusState = async (id: string, state: string, message?: string | null) => {
      let plan: FocusPlan | null = null;
      await optimistic(
        (snapshot) => {
          plan = planSetFocusState(snapshot, id, state, message, new Date());
          return plan.snapshot;
        },
        async () => {
          for (const other of plan?.pausedIds ?? []) await d().api.toggleFocus(other);
          await d().api.setFocusState(id, state, message ?? null);
        },
        { onFailure: "restore" },
      );
    };

    const onToggleSubtask = async (subtaskId: string) => {
      await optimistic(
        (snapshot) => {
          const flip = applyToggleSubtask(snapshot, subtaskId, new Date());
          if (flip.markedDone && soundOn()) playCompletionChime();
          return flip.snapshot;
        },
        () => d().api.toggleSubtask(subtaskId),
        { onFailure: "restore-and-reload" },
      );
    };

    const onReorderSubtasks = (taskId: string, orderedIds: string[]) =>
      optimistic(
        (s) => applyReorderSubtasks(s, taskId, orderedIds),
        () => d().api.reorderSubtasks(taskId, orderedIds),
        {
          onFailure: "restore",
        },
      );

    const onUpdateEstimate = (id: string, minutes: number | null) => {
      const snapshot = current();
      if (snapshot) d().loader.setSnapshot(applyEstimate(snapshot, id, minutes, new Date()));
      const timers = estimateTimers.current;
      const pending = timers.get(id);
      if (pending) clearTimeout(pending);
      timers.set(
        id,
        setTimeout(() => {
          timers.delete(id);
          d()
            .api.updateTask({ id, estimatedMin: minutes })
            .catch((error: unknown) => d().showError(errorText(error)))
            .finally(() => void reload());
        }, ESTIMATE_DEBOUNCE_MS),
      );
    };

    const onToggleCompleteWithUndo = async (task: Task) => {
      const completing = task.status === "pending";
      // The undo is offered as soon as the store has the completion, not after the reload.
      const offerUndo = () =>
        d().showUndo({
          id: `complete-${task.id}-${Date.now()}`,
          kind: "complete",
          title: task.title,
          label: getStrings(d().locale).app.completedUndo(task.title),
          action: async () => {
            await d().api.toggleComplete(task.id);
            await reload();
          },
        });
      await optimistic(
        (snapshot) => {
          if (completing && soundOn()) playCompletionChime();
          return applyToggleComplete(snapshot, task.id, new Date());
        },
        () =>
          d()
            .api.toggleComplete(task.id)
            .then(() => undefined),
        { onFailure: "restore", onDone: completing ? offerUndo : undefined },
      );
    };

    const onRestoreDeletedTask = async (id: string) => {
      await d().api.restoreTask(id);
      d().forgetDeleted(id);
      await reload();
    };

    const onSoftDeleteWithUndo = async (task: Task) => {
      await d().api.softDeleteTask(task.id);
      d().rememberDeleted({ id: task.id, title: task.title, deletedAt: Date.now() });
      d().showUndo({
        id: `delete-${task.id}-${Date.now()}`,
        kind: "delete",
        title: task.title,
        label: getStrings(d().locale).app.deletedUndo(task.title),
        action: () => onRestoreDeletedTask(task.id),
      });
      await reload();
    };

    const onJumpToSource = async (id: string) => {
      try {
        await d().api.jumpToSourceWindow(id);
      } catch (error) {
        d().showError(errorText(error));
        return;
      }
      await reload();
    };

    /** Pauses every other running focused task of today, one after the other. */
    async function pauseOthersOfToday(exceptId: string | null): Promise<void> {
      const running = (current()?.todayTasks ?? []).filter(
        (t) => t.id !== exceptId && t.status === "pending" && t.isFocused && t.focusStartedAt,
      );
      for (const t of running) await d().api.toggleFocus(t.id);
    }

    const onQuickCreateAndFocus = async (text: string) => {
      const snapshot = current();
      if (!snapshot) return;
      const parsed = parseQuickCapture(text, new Date(), snapshot.settings.rolloverHour, d().locale);
      if (!parsed.title.trim()) return;
      const task = await d().api.createTask(captureTaskInput(parsed, snapshot.logicalToday));
      await pauseOthersOfToday(task.id);
      await d().api.toggleFocus(task.id);
      await reload();
    };

    const onClearOnboardingTasks = async () => {
      const guides = (current()?.todayTasks ?? []).filter((t) => t.sourceApp === ONBOARDING_SOURCE);
      for (const t of guides) await d().api.softDeleteTask(t.id);
      await reload();
    };

    const onReplayOnboardingTasks = async () => {
      const today = current()?.logicalToday ?? currentLogicalToday(null);
      await createOnboardingTasks(d().api, d().locale, today);
      await reload();
    };

    const onToggleComplete = async (id: string) => {
      const task = current()?.todayTasks.find((t) => t.id === id);
      if (task) await onToggleCompleteWithUndo(task);
    };

    const onUndoComplete = async (id: string) => {
      await d().api.toggleComplete(id);
      await reload();
    };

    const onAddSubtask = async (taskId: string, title: string) => {
      await d().api.addSubtask(taskId, title);
      await reload();
    };

    const onDeferToNextHour = async (id: string) => {
      const today = current()?.logicalToday ?? currentLogicalToday(null);
      await d().api.deferTask(id, "+1h", today);
      await reload();
    };

    return {
      onToggleFocus,
      onAddToFocusQueue,
      onStopFocus,
      onSetFocusState,
      onToggleSubtask,
      onReorderSubtasks,
      onUpdateEstimate,
      onToggleCompleteWithUndo,
      onSoftDeleteWithUndo,
      onRestoreDeletedTask,
      onJumpToSource,
      onQuickCreateAndFocus,
      onClearOnboardingTasks,
      onReplayOnboardingTasks,
      onToggleComplete,
      onUndoComplete,
      onAddSubtask,
      onDeferToNextHour,
    };
  }, []);
}
