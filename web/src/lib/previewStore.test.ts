import { beforeEach, describe, expect, it } from "vitest";
import { nativeContract } from "../contract/nativeContract";
import type { Task } from "../records";
import {
  DAILY_FOCUS_KEY,
  FOCUS_LIMIT_ERROR,
  PREVIEW_SETTINGS_KEY,
  PREVIEW_TASKS_KEY,
  PREVIEW_UPDATED_EVENT,
  PreviewStore,
} from "./previewStore";

class MemoryStorage implements Storage {
  private items = new Map<string, string>();
  get length() {
    return this.items.size;
  }
  clear() {
    this.items.clear();
  }
  getItem(key: string) {
    return this.items.get(key) ?? null;
  }
  key(index: number) {
    return [...this.items.keys()][index] ?? null;
  }
  removeItem(key: string) {
    this.items.delete(key);
  }
  setItem(key: string, value: string) {
    this.items.set(key, String(value));
  }
}

let storage: MemoryStorage;
let now: Date;
let events: EventTarget;
let store: PreviewStore;

beforeEach(() => {
  storage = new MemoryStorage();
  now = new Date(2025, 2, 7, 10, 0, 0);
  events = new EventTarget();
  store = new PreviewStore({ storage, now: () => now, events });
});

const create = (title: string, extra: Partial<Parameters<PreviewStore["createTask"]>[0]> = {}) =>
  store.createTask({ title, scheduledDate: "2025-03-07", ...extra });

describe("focus accrual", () => {
  it("splits an interval at the rollover hour", () => {
    const seconds = store.accrueFocus(new Date(2025, 2, 7, 3, 30).toISOString(), new Date(2025, 2, 7, 4, 30), 4);
    expect(seconds).toBe(3600);
    expect(store.readFocusTotals()).toEqual({ "2025-03-06": 1800, "2025-03-07": 1800 });
  });

  it("splits an interval on the morning clocks go forward where the store does, at 05:00", () => {
    store.accrueFocus("2025-03-30T04:30:00+02:00", new Date("2025-03-30T05:30:00+02:00"), 4);
    expect(store.readFocusTotals()).toEqual({ "2025-03-29": 1800, "2025-03-30": 1800 });
  });

  it("treats a rollover hour above 6 as 6 and ignores empty intervals", () => {
    store.accrueFocus(new Date(2025, 2, 7, 5, 30).toISOString(), new Date(2025, 2, 7, 6, 30), 9);
    expect(store.readFocusTotals()).toEqual({ "2025-03-06": 1800, "2025-03-07": 1800 });
    expect(store.accrueFocus("not a time", now, 4)).toBe(0);
    expect(store.accrueFocus(now.toISOString(), now, 4)).toBe(0);
  });

  it("adds running time to the task when its timer pauses", () => {
    const task = create("Write");
    store.toggleFocus(task.id);
    now = new Date(now.getTime() + 90_500);
    const paused = store.toggleFocus(task.id);
    expect(paused).toMatchObject({ isFocused: true, focusStartedAt: null, actualSec: 90 });
    expect(store.getSnapshot("2025-03-07").todayFocusedSec).toBe(90);
  });
});

describe("focus limit", () => {
  it("refuses a fifth focused task, counting only live pending ones", () => {
    const tasks = ["a", "b", "c", "d", "e", "f"].map((t) => create(t));
    tasks.slice(0, 4).forEach((t) => store.toggleFocus(t.id));
    expect(() => store.toggleFocus(tasks[4].id)).toThrow(FOCUS_LIMIT_ERROR);

    store.softDeleteTask(tasks[0].id);
    store.toggleFocus(tasks[4].id);
    store.toggleComplete(tasks[1].id);
    expect(store.toggleFocus(tasks[5].id).isFocused).toBe(true);
  });
});

describe("completion and recurrence", () => {
  it("adds one next copy of a daily task however often it is completed that day", () => {
    const task = create("Standup", { recurrence: " Daily ", startAt: new Date(2025, 2, 7, 9, 0).toISOString() });
    store.addSubtask(task.id, "notes");
    store.toggleComplete(task.id);
    store.toggleComplete(task.id);
    store.toggleComplete(task.id);
    const copies = store.readTasks().filter((t) => t.id !== task.id);
    expect(copies).toHaveLength(1);
    expect(copies[0]).toMatchObject({
      scheduledDate: "2025-03-08",
      status: "pending",
      recurrence: "daily",
      startAt: new Date(2025, 2, 8, 9, 0).toISOString(),
      actualSec: 0,
    });
    expect(copies[0].subtasks).toEqual([
      expect.objectContaining({ taskId: copies[0].id, title: "notes", completed: false }),
    ]);
    expect(copies[0].subtasks[0].id).not.toBe(store.readTasks()[0].subtasks[0].id);
  });

  it("set completed asks for a state, reopening abandoned tasks without a toggle", () => {
    const task = create("Once");
    expect(store.setTaskCompleted(task.id, false).status).toBe("pending");
    store.rolloverTasks("abandon_all", [task.id], "2025-03-08");
    expect(store.setTaskCompleted(task.id, false)).toMatchObject({ status: "pending", completedAt: null });
    expect(store.setTaskCompleted(task.id, true).status).toBe("completed");
    expect(store.setTaskCompleted(task.id, true).status).toBe("completed");
  });

  it("completes a parent when its last subtask is done, unless the setting says no", () => {
    const task = create("Parent");
    const a = store.addSubtask(task.id, "a");
    const b = store.addSubtask(task.id, " b ");
    store.toggleSubtask(a.id);
    expect(store.readTasks()[0].status).toBe("pending");
    store.toggleSubtask(b.id);
    expect(store.readTasks()[0].status).toBe("completed");
    store.toggleSubtask(b.id);
    expect(store.readTasks()[0].status).toBe("pending");

    store.saveSettings({ ...store.readSettings(), autoCompleteOnSubtasksDone: false });
    store.toggleSubtask(b.id);
    expect(store.readTasks()[0].status).toBe("pending");
  });
});

describe("deferral, update and rollover", () => {
  it.each(["tomorrow", "whatever"])("mode %s moves the task a day on", (mode) => {
    const task = create("Later", { dueAt: "2025-03-07T17:00:00.000Z", startAt: "garbage" });
    expect(store.deferTask(task.id, mode, "2025-03-07")).toMatchObject({
      scheduledDate: "2025-03-08",
      dueAt: "2025-03-08T17:00:00.000Z",
      startAt: null,
    });
  });

  it("+1h counts from now when the due time has passed", () => {
    const task = create("Late", {
      dueAt: new Date(now.getTime() - 3_600_000).toISOString(),
      scheduledDate: "2025-03-05",
    });
    expect(store.deferTask(task.id, "+1h", "2025-03-07")).toMatchObject({
      scheduledDate: "2025-03-07",
      dueAt: new Date(now.getTime() + 3_600_000).toISOString(),
    });
  });

  it("keeps fields sent as null where they cannot be empty, clears the others", () => {
    const task = create("Edit", { priority: "P0", notes: "old", estimatedMin: 30 });
    const updated = store.updateTask({
      id: task.id,
      priority: null,
      notes: null,
      title: " New ",
      recurrence: "weekly",
    });
    expect(updated).toMatchObject({
      priority: "P0",
      notes: null,
      estimatedMin: 30,
      title: "New",
      recurrence: "weekly",
    });
    expect(() => store.updateTask({ id: task.id, title: "   " })).toThrow("任务标题不能为空");
    expect(() => store.updateTask({ id: "missing" })).toThrow("Task not found");
  });

  it("sorts tasks into the snapshot's lists", () => {
    create("today");
    create("old", { scheduledDate: "2025-03-01" });
    create("far", { scheduledDate: "2025-03-20" });
    create("soon-b", { scheduledDate: "2025-03-10" });
    create("soon-a", { scheduledDate: "2025-03-09" });
    const gone = create("gone");
    store.softDeleteTask(gone.id);
    const snapshot = store.getSnapshot("2025-03-07");
    const titles = (tasks: Task[]) => tasks.map((t) => t.title);
    expect(titles(snapshot.todayTasks)).toEqual(["today"]);
    expect(titles(snapshot.rolloverTasks)).toEqual(["old"]);
    expect(titles(snapshot.upcomingTasks)).toEqual(["soon-a", "soon-b"]);

    store.rolloverTasks(
      "move_all",
      snapshot.rolloverTasks.map((t) => t.id),
      "2025-03-07",
    );
    expect(titles(store.getSnapshot("2025-03-07").todayTasks)).toEqual(["today", "old"]);
  });
});

describe("storage", () => {
  it("reads broken values as empty or default and never repairs them on read", () => {
    storage.setItem(PREVIEW_TASKS_KEY, "{nope");
    storage.setItem(PREVIEW_SETTINGS_KEY, "[1,2]");
    storage.setItem(DAILY_FOCUS_KEY, "null");
    const snapshot = store.getSnapshot("2025-03-07");
    expect(snapshot.todayTasks).toEqual([]);
    expect(snapshot.settings.aiApiToken).toBe("mock-local-secret");
    expect(snapshot.todayFocusedSec).toBe(0);
    expect(storage.getItem(PREVIEW_TASKS_KEY)).toBe("{nope");
  });

  it("lays stored settings over the defaults and saves them unnormalised", () => {
    storage.setItem(PREVIEW_SETTINGS_KEY, JSON.stringify({ opacity: 0.5 }));
    expect(store.readSettings()).toMatchObject({ opacity: 0.5, language: "auto", rolloverHour: 4 });
    store.saveSettings({ ...store.readSettings(), opacity: 5 });
    expect(store.getSnapshot("2025-03-07").settings.opacity).toBe(5);
  });

  it("announces writes of tasks and settings, not of focus totals", () => {
    let count = 0;
    events.addEventListener(PREVIEW_UPDATED_EVENT, () => count++);
    create("x");
    store.setWindowMode("capsule");
    store.accrueFocus(new Date(now.getTime() - 5000).toISOString(), now, 4);
    expect(count).toBe(2);
  });

  it("refuses equal shortcuts and stores distinct ones", () => {
    expect(() => store.updateShortcuts("Alt+A", "Alt+B", "Alt+A")).toThrow("3 个全局快捷键不能重复");
    expect(store.updateShortcuts("Alt+A", "Alt+B", "Alt+C")).toMatchObject({
      shortcutQuickCapture: "Alt+A",
      shortcutClickThrough: "Alt+B",
      shortcutToggleMode: "Alt+C",
    });
  });

  it("builds the integration info and a fresh token", () => {
    const info = store.aiIntegrationInfo();
    expect(Object.keys(info).sort()).toEqual([...nativeContract.aiIntegrationInfoKeys].sort());
    expect(info.curlExample).toBe(
      'curl -s http://127.0.0.1:21740/api/v1/summary -H "Authorization: Bearer mock-local-secret"',
    );
    expect(JSON.parse(info.mcpConfigJson)).toEqual({
      mcpServers: { orvane: { command: "/Applications/Velloran.app/Contents/MacOS/Velloran", args: ["mcp"] } },
    });
    expect(store.regenerateAiApiToken().token).toMatch(/^[0-9a-f]{32}$/);
    expect(store.exportDocument("md", "2025-03-01")).toEqual({
      fileName: "Orvane-2025-03-01.md",
      text: "# Orvane (2025-03-01)\n",
    });
  });
});
