// The history is reloaded as a fresh list on every snapshot change, mostly with the same tasks.
// This hook hands back the list it gave last time while nothing a view shows has changed, so that
// indexes derived from it are kept between such reloads.
import { useState } from "react";
import type { Task } from "../records";

const SHOWN_FIELDS = [
  "id",
  "title",
  "status",
  "priority",
  "scheduledDate",
  "startAt",
  "dueAt",
  "completedAt",
  "deletedAt",
  "recurrence",
  "actualSec",
  "isFocused",
  "focusStartedAt",
  "focusState",
  "sourceApp",
  "updatedAt",
] as const;

function doneSteps(task: Task): number {
  let n = 0;
  for (const step of task.subtasks ?? []) if (step.completed) n += 1;
  return n;
}

/** Whether two lists hold the same tasks in the same order, as far as the history views can tell. */
export function sameShownTasks(a: readonly Task[], b: readonly Task[]): boolean {
  if (a === b) return true;
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i += 1) {
    const x = a[i];
    const y = b[i];
    if (x === y) continue;
    for (const field of SHOWN_FIELDS) if (x[field] !== y[field]) return false;
    if ((x.subtasks?.length ?? 0) !== (y.subtasks?.length ?? 0) || doneSteps(x) !== doneSteps(y)) return false;
  }
  return true;
}

export function useUnchangedTasks(tasks: Task[]): Task[] {
  const [kept, setKept] = useState(tasks);
  if (kept !== tasks && !sameShownTasks(kept, tasks)) {
    setKept(tasks);
    return tasks;
  }
  return kept;
}
