// A pending task for the pages' tests, changed where a test needs it.
import type { Task } from "../records";

export function testTask(id: string, over: Partial<Task> = {}): Task {
  return {
    id,
    title: id,
    priority: "P2",
    estimatedMin: null,
    startAt: null,
    dueAt: null,
    notes: null,
    scheduledDate: "2025-03-07",
    recurrence: null,
    status: "pending",
    isFocused: false,
    focusStartedAt: null,
    focusState: "focusing",
    attentionMessage: null,
    sourceApp: null,
    sourceBundleId: null,
    sourceWindowTitle: null,
    sourcePid: null,
    sourceCwd: null,
    actualSec: 0,
    manualOrder: 0,
    createdAt: "2025-03-07T08:00:00.000Z",
    updatedAt: "2025-03-07T08:00:00.000Z",
    completedAt: null,
    deletedAt: null,
    subtasks: [],
    ...over,
  };
}
