// The task that a parsed capture line creates.
import type { CreateTaskInput } from "../records";
import type { QuickCaptureResult } from "./quickCapture";

/** The create-task input of a parsed line; `fallbackDate` stands in for a missing day. */
export function captureTaskInput(parsed: QuickCaptureResult, fallbackDate: string): CreateTaskInput {
  return {
    title: parsed.title,
    priority: parsed.priority,
    estimatedMin: parsed.estimatedMin,
    startAt: parsed.startAt,
    dueAt: parsed.dueAt,
    scheduledDate: parsed.scheduledDate || fallbackDate,
    recurrence: parsed.recurrence,
  };
}
