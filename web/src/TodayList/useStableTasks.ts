// Keeps the task objects of the previous snapshot where a reload brought the same data, so
// that the cards of unchanged tasks skip their render after every change of one task.
import { useRef } from "react";
import type { Task } from "../records";

function sameTask(a: Task, b: Task): boolean {
  if (a === b) return true;
  for (const key of Object.keys(b) as Array<keyof Task>) {
    if (key === "subtasks") continue;
    if (a[key] !== b[key]) return false;
  }
  if (a.subtasks.length !== b.subtasks.length) return false;
  return a.subtasks.every((s, i) => {
    const t = b.subtasks[i];
    return s.id === t.id && s.title === t.title && s.completed === t.completed && s.sortOrder === t.sortOrder;
  });
}

export function useStableTasks(tasks: Task[]): Task[] {
  const previous = useRef<{ input: Task[]; output: Task[]; byId: Map<string, Task> }>({
    input: [],
    output: [],
    byId: new Map(),
  });
  const last = previous.current;
  if (last.input === tasks) return last.output;
  let changed = tasks.length !== last.output.length;
  const output = tasks.map((task, i) => {
    const old = last.byId.get(task.id);
    const kept = old && sameTask(old, task) ? old : task;
    if (kept !== last.output[i]) changed = true;
    return kept;
  });
  const result = changed ? output : last.output;
  previous.current = { input: tasks, output: result, byId: new Map(result.map((t) => [t.id, t])) };
  return result;
}
