import { describe, expect, it } from "vitest";
import { testTask } from "../testing/tasks";
import { deletedMinutesLeft, upcomingDays, urgentTask } from "./todayLogic";

const NOW = new Date("2025-03-07T09:00:00.000Z");
const at = (minutes: number) => new Date(NOW.getTime() + minutes * 60_000).toISOString();

describe("the urgent task", () => {
  const plain = testTask("plain");
  const soonP1 = testTask("soon-p1", { priority: "P1", dueAt: at(5) });
  const soonP0 = testTask("soon-p0", { priority: "P0", dueAt: at(9) });
  const laterP0 = testTask("later-p0", { priority: "P0", dueAt: at(11) });
  const overdue = testTask("overdue", { priority: "P3", dueAt: at(-1) });

  it.each([
    ["a P0 due within ten minutes", [plain, soonP1, soonP0], "soon-p0"],
    ["not a P1 due as soon", [plain, soonP1], null],
    ["not a P0 due in eleven minutes", [laterP0], null],
    ["any overdue task, first in list order", [plain, overdue, soonP0], "overdue"],
  ])("%s", (_name, tasks, expected) => {
    expect(urgentTask(tasks, false, NOW)?.id ?? null).toBe(expected);
  });

  it("shows nothing while reminders are muted", () => {
    expect(urgentTask([overdue], true, NOW)).toBeNull();
  });
});

describe("recently deleted minutes", () => {
  it.each([
    [59 * 60_000 + 30_000, 1],
    [10_000, 60],
    [0, 60],
    [3_600_000, 1],
    [30 * 60_000, 30],
  ])("%i ms after the deletion shows %i", (elapsed, minutes) => {
    expect(deletedMinutesLeft(1_000_000, 1_000_000 + elapsed)).toBe(minutes);
  });
});

describe("the next seven days", () => {
  it("labels the days and leaves out empty ones", () => {
    const tomorrow = testTask("t", { scheduledDate: "2025-03-08" });
    const later = testTask("l", { scheduledDate: "2025-03-11" });
    const done = testTask("d", { scheduledDate: "2025-03-09", status: "completed" });
    const zh = upcomingDays("2025-03-07", [], [], [tomorrow, later, done], "manual", "zh-CN", NOW);
    expect(zh.map((d) => [d.label, d.tasks.map((t) => t.id)])).toEqual([
      ["明天 03-08", ["t"]],
      ["周二 03-11", ["l"]],
    ]);
    const en = upcomingDays(
      "2025-03-07",
      [],
      [],
      [testTask("x", { scheduledDate: "2025-03-09" })],
      "manual",
      "en",
      NOW,
    );
    expect(en.map((d) => d.label)).toEqual(["Sun 03-09"]);
  });

  it("projects a recurring task on its later days", () => {
    const daily = testTask("r", { scheduledDate: "2025-03-07", recurrence: "weekdays", title: "Standup" });
    const days = upcomingDays("2025-03-07", [daily], [], [], "smart", "en", NOW);
    // Saturday and Sunday are skipped; the five weekdays of the next week remain.
    expect(days.map((d) => d.date)).toEqual(["2025-03-10", "2025-03-11", "2025-03-12", "2025-03-13", "2025-03-14"]);
    expect(days[0]).toMatchObject({ label: "Mon 03-10", tasks: [] });
    expect(days[0].projected.map((t) => t.id)).toEqual(["r"]);
  });
});
