import { describe, expect, it } from "vitest";
import { testTask } from "../testing/tasks";
import {
  followTaskChanges,
  chooseDraftRecurrence,
  draftFromTask,
  editDraftToUpdate,
  emptyEditDraft,
  encouragementFor,
  moveId,
  orderAfterDrop,
  singleWebAddress,
  taskCopyText,
} from "./taskCardLogic";

// Tests run in Europe/Berlin: 09:30 local on 7 March 2025 is 08:30 UTC.
const TODAY = "2025-03-06";

describe("saving the editor", () => {
  const task = testTask("t1", { scheduledDate: "2025-03-07", recurrence: "daily", estimatedMin: 30 });

  it.each([
    [
      "a start time without a start date uses the scheduled date",
      { startTime: "09:30" },
      { startAt: "2025-03-07T08:30:00.000Z", dueAt: null, scheduledDate: "2025-03-07" },
    ],
    [
      "a due time with neither date uses the scheduled date too",
      { dueTime: "18:00" },
      { startAt: null, dueAt: "2025-03-07T17:00:00.000Z", scheduledDate: "2025-03-07" },
    ],
    [
      "a due time without a due date follows the start date",
      { startDate: "2025-03-10", startTime: "09:00", dueTime: "10:00" },
      { startAt: "2025-03-10T08:00:00.000Z", dueAt: "2025-03-10T09:00:00.000Z", scheduledDate: "2025-03-10" },
    ],
    [
      "dates without times send null for both instants",
      { startDate: "2025-03-10", dueDate: "2025-03-10" },
      { startAt: null, dueAt: null, scheduledDate: "2025-03-10" },
    ],
  ])("%s", (_name, draft, expected) => {
    const input = editDraftToUpdate(task, { ...emptyEditDraft(), recurrence: "daily", ...draft }, TODAY);
    expect(input).toMatchObject(expected);
  });

  it("sends every clearable field, null where the draft holds none", () => {
    const input = editDraftToUpdate(task, { ...emptyEditDraft(), priority: "P0" }, TODAY);
    expect(input).toEqual({
      id: "t1",
      priority: "P0",
      estimatedMin: null,
      startAt: null,
      dueAt: null,
      scheduledDate: "2025-03-07",
      recurrence: null,
    });
  });

  it("opens with the task's local dates and times, or its day and no time", () => {
    const timed = testTask("t2", {
      startAt: "2025-03-07T08:30:00.000Z",
      dueAt: null,
      scheduledDate: "",
      priority: "P1",
    });
    expect(draftFromTask(timed, TODAY)).toEqual({
      priority: "P1",
      estMin: null,
      startDate: "2025-03-07",
      startTime: "09:30",
      dueDate: TODAY,
      dueTime: "",
      recurrence: null,
    });
  });

  it("gives a chosen repeat kind a start to repeat from", () => {
    const chosen = chooseDraftRecurrence({ ...emptyEditDraft(), dueTime: "17:00" }, "weekly", task, TODAY);
    expect(chosen).toMatchObject({ recurrence: "weekly", startDate: "2025-03-07", startTime: "17:00" });
    expect(chooseDraftRecurrence(emptyEditDraft(), "daily", testTask("x", { scheduledDate: "" }), TODAY)).toMatchObject(
      {
        startDate: TODAY,
        startTime: "09:30",
      },
    );
  });
});

describe("encouragement after lighting a step", () => {
  it.each([
    [0, 1, "All steps lit up 🎉"],
    [0, 3, "First step lit 🌱"],
    [2, 3, "All steps lit up 🎉"],
    [1, 4, "Halfway there ✨"],
    [2, 4, "Just one step left!"],
    [1, 6, "Nice ripple forward 💧"],
  ])("%i of %i done", (done, total, en) => {
    expect(encouragementFor(done, total).en).toBe(en);
  });

  it("has the Chinese lines", () => {
    expect(encouragementFor(0, 3).zh).toBe("点亮第一步 🌱");
    expect(encouragementFor(2, 4).zh).toBe("就差最后一步！");
  });
});

describe("notes that are a web address", () => {
  it.each([
    ["  https://example.com/a?b=1  ", "https://example.com/a?b=1"],
    ["HTTP://EXAMPLE.COM", "HTTP://EXAMPLE.COM"],
    ["see https://example.com", null],
    ["https://example.com more", null],
    ["ftp://example.com", null],
    ["https://", null],
    [null, null],
  ])("%j", (notes, url) => {
    expect(singleWebAddress(notes)).toBe(url);
  });
});

describe("ordering", () => {
  it("moves one id and refuses moves that go nowhere", () => {
    expect(moveId(["a", "b", "c"], 0, 2)).toEqual(["b", "c", "a"]);
    expect(moveId(["a", "b", "c"], 2, 1)).toEqual(["a", "c", "b"]);
    expect(moveId(["a", "b"], 1, 1)).toBeNull();
    expect(moveId(["a", "b"], 1, 2)).toBeNull();
    expect(moveId(["a", "b"], 0, -1)).toBeNull();
  });

  it("puts a dropped card at the target's place", () => {
    expect(orderAfterDrop(["a", "b", "c", "d"], "a", "c")).toEqual(["b", "c", "a", "d"]);
    expect(orderAfterDrop(["a", "b", "c", "d"], "d", "b")).toEqual(["a", "d", "b", "c"]);
    expect(orderAfterDrop(["a", "b"], "a", "a")).toBeNull();
    expect(orderAfterDrop(["a", "b"], null, "a")).toBeNull();
  });

  it("copies the title and the steps as a checklist", () => {
    const task = testTask("t", {
      title: "Ship",
      subtasks: [
        { id: "s1", taskId: "t", title: "Build", completed: true, sortOrder: 0, createdAt: "" },
        { id: "s2", taskId: "t", title: "Test", completed: false, sortOrder: 1, createdAt: "" },
      ],
    });
    expect(taskCopyText(task)).toBe("Ship\n- [x] Build\n- [ ] Test");
  });

  it("lets the open draft follow the task where the person made no edit of their own", () => {
    const base = {
      ...emptyEditDraft(),
      startDate: "2025-03-07",
      startTime: "09:00",
      dueDate: "2025-03-07",
      dueTime: "10:00",
    };
    const deferred = { ...base, startTime: "10:00", dueTime: "11:00" };
    // The person moved the due time to 12:00 before the task was deferred by an hour.
    const draft = { ...base, dueTime: "12:00", priority: "P1" };
    expect(followTaskChanges(draft, base, deferred)).toEqual({ ...deferred, dueTime: "12:00", priority: "P1" });
    expect(followTaskChanges(draft, base, base)).toBe(draft);
  });
});
