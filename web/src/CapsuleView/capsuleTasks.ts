// What the capsule reads off a task: whether it came from another application, whether it is
// urgent, the accent it is drawn in, a link its note holds, and the colours of its marks.
import { isOverdue } from "../lib/taskOrder";
import type { Task } from "../records";
import { priorityColor } from "../TaskVisuals";

const NOTE_URL = /^https?:\/\/\S+$/i;

export interface Accent {
  color: string;
  soft: string;
  border: string;
}

const EMERALD: Accent = {
  color: "var(--ov-emerald)",
  soft: "var(--ov-emerald-soft)",
  border: "var(--ov-emerald-border)",
};
const ROSE: Accent = { color: "var(--ov-rose)", soft: "var(--ov-rose-soft)", border: "var(--ov-rose-border)" };

export function taskHasSource(task: Task): boolean {
  return Boolean(task.sourceApp || task.sourceBundleId || task.sourceWindowTitle || task.sourcePid);
}

export function isUrgent(task: Task): boolean {
  return task.priority === "P0" || isOverdue(task);
}

export function taskAccent(task: Task): Accent {
  if (task.focusState === "needs_attention") return EMERALD;
  if (isUrgent(task)) return ROSE;
  return priorityColor(task.priority);
}

/** The note when it is a single web link, which the toolbar then offers to open. */
export function noteUrl(task: Task | null): string | null {
  const text = task?.notes?.trim() ?? "";
  return NOTE_URL.test(text) ? text : null;
}

/** The colour of a task's bar on the edge handle; with no task in focus, a plain bar. */
export function edgeBarColor(task: Task | undefined): string {
  return !task
    ? "var(--ov-text-3)"
    : task.focusState === "needs_attention"
      ? "var(--ov-emerald)"
      : isUrgent(task)
        ? "var(--ov-rose)"
        : "var(--ov-accent)";
}

/** The colour of a task's dot in the carousel. */
export function carouselDotColor(task: Task): string {
  return task.focusState === "needs_attention"
    ? "var(--ov-emerald)"
    : task.focusState === "waiting"
      ? "var(--ov-indigo)"
      : task.focusStartedAt !== null
        ? priorityColor(task.priority).color
        : "var(--ov-text-3)";
}
