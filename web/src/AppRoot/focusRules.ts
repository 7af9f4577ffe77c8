// The optimistic changes that the root's task actions make to the shown snapshot before the
// native side answers: the focus-slot rule, the queue, focus states, subtasks and completion.
import type { Snapshot, Subtask, Task } from "../records";

/** At most this many tasks are in focus at once. */
export const FOCUS_SLOTS = 4;

/** `actualSec` with the running interval (if any) added, in whole seconds. */
export function accruedSeconds(task: Task, now: Date): number {
  if (!task.focusStartedAt) return task.actualSec;
  const started = new Date(task.focusStartedAt).getTime();
  if (Number.isNaN(started)) return task.actualSec;
  return task.actualSec + Math.max(0, Math.floor((now.getTime() - started) / 1000));
}

function isRunning(task: Task): boolean {
  return task.isFocused && task.focusStartedAt !== null && task.focusStartedAt !== undefined;
}

function pause(task: Task, now: Date): Task {
  return { ...task, actualSec: accruedSeconds(task, now), focusStartedAt: null, updatedAt: now.toISOString() };
}

function unfocus(task: Task, now: Date): Task {
  return { ...pause(task, now), isFocused: false };
}

/** The eviction order: paused ones first, then the least recently updated. */
function pickEvicted(focused: Task[]): Task | null {
  const sorted = [...focused].sort((a, b) => {
    const pausedA = a.focusStartedAt ? 1 : 0;
    const pausedB = b.focusStartedAt ? 1 : 0;
    if (pausedA !== pausedB) return pausedA - pausedB;
    return a.updatedAt < b.updatedAt ? -1 : a.updatedAt > b.updatedAt ? 1 : 0;
  });
  return sorted[0] ?? null;
}

/** Today's tasks, then the rollover tasks that are not also today's. */
export function focusCandidates(snapshot: Snapshot): Task[] {
  const today = new Set(snapshot.todayTasks.map((t) => t.id));
  return [...snapshot.todayTasks, ...snapshot.rolloverTasks.filter((t) => !today.has(t.id))];
}

/** Runs `change` over the tasks of today and of the rollover list. */
function mapDayLists(snapshot: Snapshot, change: (task: Task) => Task): Snapshot {
  return {
    ...snapshot,
    todayTasks: snapshot.todayTasks.map(change),
    rolloverTasks: snapshot.rolloverTasks.map(change),
  };
}

/** Runs `change` over every list of the snapshot, the upcoming days included. */
function mapAllLists(snapshot: Snapshot, change: (task: Task) => Task): Snapshot {
  return { ...mapDayLists(snapshot, change), upcomingTasks: snapshot.upcomingTasks.map(change) };
}

export interface FocusPlan {
  snapshot: Snapshot;
  /** Stopped first, to free a slot. */
  evictedId: string | null;
  /** Paused one after the other, so that only the target's timer runs. */
  pausedIds: string[];
}

/** Focus start, resume or pause of `id` under the focus-slot rule. */
export function planToggleFocus(snapshot: Snapshot, id: string, now: Date): FocusPlan {
  const candidates = focusCandidates(snapshot);
  const target = candidates.find((t) => t.id === id);
  const starting = !target || !target.isFocused || !target.focusStartedAt;
  const focused = candidates.filter((t) => t.status === "pending" && t.isFocused);
  const evicted = (!target || !target.isFocused) && focused.length >= FOCUS_SLOTS ? pickEvicted(focused) : null;
  const paused = starting
    ? candidates.filter((t) => t.status === "pending" && isRunning(t) && t.id !== id && t.id !== evicted?.id)
    : [];
  const pausedIds = paused.map((t) => t.id);
  const stamp = now.toISOString();

  const next = !target
    ? snapshot
    : mapDayLists(snapshot, (task) => {
        if (task.id === evicted?.id) return unfocus(task, now);
        if (pausedIds.includes(task.id)) return pause(task, now);
        if (task.id !== id) return task;
        if (!task.isFocused)
          return { ...task, isFocused: true, focusState: "focusing", focusStartedAt: stamp, updatedAt: stamp };
        if (task.focusStartedAt) return pause(task, now);
        return { ...task, focusState: "focusing", focusStartedAt: stamp, updatedAt: stamp };
      });
  return { snapshot: next, evictedId: evicted?.id ?? null, pausedIds };
}

/** Puts a today task into focus without a running timer; null when nothing is to be done. */
export function planAddToFocusQueue(snapshot: Snapshot, id: string, now: Date): FocusPlan | null {
  const target = snapshot.todayTasks.find((t) => t.id === id);
  if (!target || target.isFocused) return null;
  const focused = snapshot.todayTasks.filter((t) => t.status === "pending" && t.isFocused);
  const evicted = focused.length >= FOCUS_SLOTS ? pickEvicted(focused) : null;
  const stamp = now.toISOString();
  const next = mapDayLists(snapshot, (task) => {
    if (task.id === evicted?.id) return unfocus(task, now);
    if (task.id === id)
      return { ...task, isFocused: true, focusState: "focusing", focusStartedAt: null, updatedAt: stamp };
    return task;
  });
  return { snapshot: next, evictedId: evicted?.id ?? null, pausedIds: [] };
}

export function applyStopFocus(snapshot: Snapshot, id: string, now: Date): Snapshot {
  return mapDayLists(snapshot, (task) => (task.id === id ? unfocus(task, now) : task));
}

/** A new focus state for `id`; "focusing" pauses the other running tasks of today. */
export function planSetFocusState(
  snapshot: Snapshot,
  id: string,
  state: string,
  message: string | null | undefined,
  now: Date,
): FocusPlan {
  const pausedIds =
    state === "focusing"
      ? snapshot.todayTasks.filter((t) => t.id !== id && t.status === "pending" && isRunning(t)).map((t) => t.id)
      : [];
  const stamp = now.toISOString();
  const next = mapDayLists(snapshot, (task) => {
    if (pausedIds.includes(task.id)) return pause(task, now);
    if (task.id !== id) return task;
    if (state === "focusing") {
      return { ...task, focusState: state, attentionMessage: null, focusStartedAt: task.focusStartedAt ?? stamp };
    }
    return {
      ...task,
      focusState: state,
      attentionMessage: message ?? task.attentionMessage,
      actualSec: accruedSeconds(task, now),
      focusStartedAt: null,
    };
  });
  return { snapshot: next, evictedId: null, pausedIds };
}

function completeTask(task: Task, now: Date): Task {
  const stamp = now.toISOString();
  return { ...unfocus(task, now), status: "completed", completedAt: stamp, updatedAt: stamp };
}

function reopenTask(task: Task, now: Date): Task {
  return { ...task, status: "pending", completedAt: null, updatedAt: now.toISOString() };
}

/** Completion toggle of one task, in every list of the snapshot. */
export function applyToggleComplete(snapshot: Snapshot, id: string, now: Date): Snapshot {
  const flip = (task: Task) =>
    task.id !== id ? task : task.status === "pending" ? completeTask(task, now) : reopenTask(task, now);
  return mapAllLists(snapshot, flip);
}

export interface SubtaskFlip {
  snapshot: Snapshot;
  /** Whether the flip marked the subtask done (the completion chime plays then). */
  markedDone: boolean;
}

/** Flips a subtask everywhere; the parent follows its subtasks unless the setting says no. */
export function applyToggleSubtask(snapshot: Snapshot, subtaskId: string, now: Date): SubtaskFlip {
  const follow = snapshot.settings.autoCompleteOnSubtasksDone !== false;
  let markedDone = false;
  const flip = (task: Task): Task => {
    if (!task.subtasks.some((s) => s.id === subtaskId)) return task;
    const subtasks = task.subtasks.map((s) => {
      if (s.id !== subtaskId) return s;
      markedDone = !s.completed;
      return { ...s, completed: !s.completed };
    });
    const changed = { ...task, subtasks };
    if (!follow || subtasks.length === 0) return changed;
    const allDone = subtasks.every((s) => s.completed);
    if (allDone && task.status === "pending") return completeTask(changed, now);
    if (!allDone && task.status === "completed") return { ...changed, status: "pending", completedAt: null };
    return changed;
  };
  const next = mapAllLists(snapshot, flip);
  return { snapshot: next, markedDone };
}

/** Listed subtasks first in the given order, the others after them. */
export function applyReorderSubtasks(snapshot: Snapshot, taskId: string, orderedIds: readonly string[]): Snapshot {
  const reorder = (task: Task): Task => {
    if (task.id !== taskId) return task;
    const listed = orderedIds
      .map((id) => task.subtasks.find((s) => s.id === id))
      .filter((s): s is Subtask => s !== undefined);
    const rest = task.subtasks.filter((s) => !orderedIds.includes(s.id));
    return { ...task, subtasks: [...listed, ...rest].map((s, position) => ({ ...s, sortOrder: position })) };
  };
  return mapAllLists(snapshot, reorder);
}

export function applyEstimate(snapshot: Snapshot, id: string, minutes: number | null, now: Date): Snapshot {
  const change = (task: Task) =>
    task.id === id ? { ...task, estimatedMin: minutes, updatedAt: now.toISOString() } : task;
  return mapAllLists(snapshot, change);
}
