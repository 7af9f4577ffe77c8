import { describe, expect, it } from "vitest";
import type { Task } from "../records";
import { testSnapshot } from "../testing/snapshots";
import { testTask } from "../testing/tasks";
import {
  formatClock,
  formatHoursShort,
  formatTaskTime,
  isDueSoon,
  isOverdue,
  liveFocusedSeconds,
  minutesToHoursText,
  smartScore,
  sortTasks,
  toLocalDateKey,
  todayFocusedSeconds,
} from "./taskOrder";

// Berlin (the test zone) is UTC+1 in early March.
const NOW = new Date("2025-03-07T10:00:00.000Z");
const inMinutes = (n: number) => new Date(NOW.getTime() + n * 60_000).toISOString();
const ids = (tasks: Task[]) => tasks.map((t) => t.id);

describe("smartScore", () => {
  it.each([
    ["P0 without due time or estimate", { priority: "P0" }, 0.5],
    ["P3 due in 20 min, 25 min estimate", { priority: "P3", dueAt: inMinutes(20), estimatedMin: 25 }, 0.6625],
    ["overdue P2, estimate 0 counts as small", { priority: "P2", dueAt: inMinutes(-5), estimatedMin: 0 }, 0.8075],
    ["unknown priority weighs as P2, due in 2 h", { priority: "X", dueAt: inMinutes(120), estimatedMin: 60 }, 0.6225],
    ["due in 6 h, 90 min estimate", { priority: "P1", dueAt: inMinutes(360), estimatedMin: 90 }, 0.5475],
    ["due tomorrow", { priority: "P1", dueAt: inMinutes(24 * 60) }, 0.4375],
    ["unparsable due time is urgency 0.15", { priority: "P0", dueAt: "soon" }, 0.5],
  ] as const)("%s", (_name, fields, expected) => {
    expect(smartScore(testTask("t", fields), NOW)).toBeCloseTo(expected, 10);
  });
});

describe("isOverdue / isDueSoon", () => {
  it.each([
    ["due a minute ago", { dueAt: inMinutes(-1) }, true, true],
    ["due exactly now", { dueAt: inMinutes(0) }, false, true],
    ["due in 15 min", { dueAt: inMinutes(15) }, false, true],
    ["due in 16 min", { dueAt: inMinutes(16) }, false, false],
    ["completed and late", { dueAt: inMinutes(-30), status: "completed" }, false, false],
    ["abandoned and late", { dueAt: inMinutes(-30), status: "abandoned" }, false, false],
    ["unparsable due time", { dueAt: "not a time" }, false, false],
    ["no due time", {}, false, false],
  ] as const)("%s", (_name, fields, overdue, soon) => {
    const task = testTask("t", fields);
    expect(isOverdue(task, NOW)).toBe(overdue);
    expect(isDueSoon(task, NOW)).toBe(soon);
  });

  it("takes the window in minutes", () => {
    expect(isDueSoon(testTask("t", { dueAt: inMinutes(10) }), NOW, 10)).toBe(true);
    expect(isDueSoon(testTask("t", { dueAt: inMinutes(10.5) }), NOW, 10)).toBe(false);
  });
});

describe("sortTasks", () => {
  it("puts an overdue task before a higher-scoring one", () => {
    const late = testTask("late", { priority: "P3", dueAt: inMinutes(-1), estimatedMin: 240 });
    const urgent = testTask("urgent", { priority: "P0", dueAt: inMinutes(60), estimatedMin: 10 });
    expect(ids(sortTasks([urgent, late], "smart", NOW))).toEqual(["late", "urgent"]);
  });

  it("orders overdue tasks by priority rank, then by due time", () => {
    const p2Earlier = testTask("p2-earlier", { priority: "P2", dueAt: inMinutes(-120) });
    const p1 = testTask("p1", { priority: "P1", dueAt: inMinutes(-5) });
    const p1Earlier = testTask("p1-earlier", { priority: "P1", dueAt: inMinutes(-50) });
    expect(ids(sortTasks([p2Earlier, p1, p1Earlier], "smart", NOW))).toEqual(["p1-earlier", "p1", "p2-earlier"]);
  });

  it("sorts by score and keeps the manual order for near-equal scores", () => {
    // 0.0525 + 0.46 + 0.15 = 0.6625 beats the P0's 0.5.
    const p0 = testTask("p0", { priority: "P0", manualOrder: 0 });
    const p3 = testTask("p3", { priority: "P3", dueAt: inMinutes(20), estimatedMin: 25, manualOrder: 1 });
    expect(ids(sortTasks([p0, p3], "smart", NOW))).toEqual(["p3", "p0"]);

    // Equal scores (an unknown priority weighs as P2) fall back to manualOrder, not input order.
    const a = testTask("a", { priority: "P2", manualOrder: 5 });
    const b = testTask("b", { priority: "unknown", manualOrder: 2 });
    const c = testTask("c", { priority: "P2", manualOrder: 3 });
    expect(ids(sortTasks([a, b, c], "smart", NOW))).toEqual(["b", "c", "a"]);
  });

  it("orders manual mode by manualOrder, then createdAt", () => {
    const tasks = [
      testTask("third", { manualOrder: 2 }),
      testTask("later", { manualOrder: 1, createdAt: "2025-03-07T09:00:00.000Z" }),
      testTask("earlier", { manualOrder: 1, createdAt: "2025-03-07T08:00:00.000Z" }),
      testTask("first", { manualOrder: 0, priority: "P3" }),
    ];
    expect(ids(sortTasks(tasks, "manual", NOW))).toEqual(["first", "earlier", "later", "third"]);
  });

  it("returns a new array and leaves the input alone", () => {
    const tasks = [testTask("b", { manualOrder: 1 }), testTask("a", { manualOrder: 0 })];
    const sorted = sortTasks(tasks, "manual", NOW);
    expect(sorted).not.toBe(tasks);
    expect(ids(tasks)).toEqual(["b", "a"]);
  });
});

describe("liveFocusedSeconds", () => {
  it.each([
    ["running for 90.9 s", { isFocused: true, focusStartedAt: "2025-03-07T09:58:29.100Z", actualSec: 100 }, 190],
    ["paused", { isFocused: true, focusStartedAt: null, actualSec: 100 }, 100],
    ["out of focus with a stale start", { isFocused: false, focusStartedAt: "2025-03-07T09:00:00Z", actualSec: 7 }, 7],
    ["start in the future", { isFocused: true, focusStartedAt: "2025-03-07T10:05:00Z", actualSec: 42 }, 42],
    ["unparsable start", { isFocused: true, focusStartedAt: "yesterday", actualSec: 42 }, 42],
  ] as const)("%s", (_name, fields, expected) => {
    expect(liveFocusedSeconds(testTask("t", fields), NOW)).toBe(expected);
  });
});

describe("todayFocusedSeconds", () => {
  const running = (id: string, focusStartedAt: string, over: Partial<Task> = {}) =>
    testTask(id, { isFocused: true, focusStartedAt, ...over });

  it("adds running intervals once per task to the booked total", () => {
    const shared = running("shared", "2025-03-07T09:59:00Z");
    const snapshot = testSnapshot({
      todayFocusedSec: 600,
      todayTasks: [shared, running("done", "2025-03-07T09:00:00Z", { status: "completed" }), testTask("idle")],
      rolloverTasks: [shared, running("old", "2025-03-07T09:59:30Z", { scheduledDate: "2025-03-06" })],
    });
    expect(todayFocusedSeconds(snapshot, NOW)).toBe(600 + 60 + 30);
  });

  it("counts a timer started before the rollover hour only from the day start", () => {
    // Started at 03:00 Berlin time on the 7th; the logical day begins at 04:00.
    const snapshot = testSnapshot({ todayTasks: [running("t", "2025-03-07T02:00:00Z")] });
    expect(todayFocusedSeconds(snapshot, new Date("2025-03-07T03:30:00Z"))).toBe(30 * 60);
  });

  it.each([
    // 30 March 2025: Berlin skips 02:00-03:00, so the rollover hour 4 of elapsed time after
    // midnight falls at 05:00 wall time (03:00Z), where the store starts the day too.
    ["the spring-forward morning", "2025-03-30", 4, "2025-03-30T00:30:00Z", "2025-03-30T04:00:00Z", 3600],
    // 26 October 2025: 02:00-03:00 happens twice, so hour 4 of elapsed time is 03:00 wall (02:00Z).
    ["the fall-back morning", "2025-10-26", 4, "2025-10-26T00:30:00Z", "2025-10-26T03:00:00Z", 3600],
    ["rollover hour 0", "2025-03-07", 0, "2025-03-06T22:00:00Z", "2025-03-06T23:10:00Z", 600],
    ["rollover hour above 6 is read as 6", "2025-03-07", 9, "2025-03-07T04:00:00Z", "2025-03-07T05:30:00Z", 1800],
  ])("on %s", (_name, logicalToday, rolloverHour, startedAt, now, expected) => {
    const snapshot = testSnapshot({ logicalToday, todayTasks: [running("t", startedAt)] }, { rolloverHour });
    expect(todayFocusedSeconds(snapshot, new Date(now))).toBe(expected);
  });

  it("counts from the epoch when the logical today is not a date", () => {
    const snapshot = testSnapshot({ logicalToday: "garbage", todayTasks: [running("t", "2025-03-07T09:59:00Z")] });
    expect(todayFocusedSeconds(snapshot, NOW)).toBe(60);
  });
});

describe("time and estimate texts", () => {
  it.each([
    [null, "", "0h"],
    [0, "", "0h"],
    [-5, "", "0h"],
    [20, "0.33", "0.33h"],
    [90, "1.5", "1.5h"],
    [120, "2", "2h"],
    [1590, "26.5", "26.5h"],
  ])("%s minutes", (minutes, hoursText, short) => {
    expect(minutesToHoursText(minutes)).toBe(hoursText);
    expect(formatHoursShort(minutes)).toBe(short);
  });

  it.each([
    ["2025-03-07T22:30:00Z", "2025-03-07", "2025-03-07", "23:30", "23:30"],
    ["2025-03-07T23:30:00Z", "2025-03-08", "2025-03-07", "00:30", "03-08 00:30"],
    ["2025-03-07T08:05:00Z", "2025-03-07", null, "09:05", "03-07 09:05"],
    ["nonsense", null, "2025-03-07", null, null],
    [null, null, "2025-03-07", null, null],
  ])("%s", (instant, dateKey, reference, clock, taskTime) => {
    expect(toLocalDateKey(instant)).toBe(dateKey);
    expect(formatClock(instant)).toBe(clock);
    expect(formatTaskTime(instant, reference)).toBe(taskTime);
  });
});
