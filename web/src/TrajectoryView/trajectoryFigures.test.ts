import { describe, expect, it } from "vitest";
import type { Task } from "../records";
import { testTask } from "../testing/tasks";
import {
  computeTrajectory,
  echoInsight,
  highlightDateLabel,
  intensities,
  streakOf,
  toShareCardData,
  type TrajectoryInput,
} from "./trajectoryFigures";

const local = (date: string, time: string) => new Date(`${date}T${time}:00`).toISOString();
const TODAY = "2025-03-07";
const NOW = new Date(`${TODAY}T20:00:00`);
const done = (id: string, at: string, over: Partial<Task> = {}) =>
  testTask(id, { status: "completed", completedAt: at, scheduledDate: at.slice(0, 10), ...over });

function figures(tasks: Task[], over: Partial<TrajectoryInput> = {}, locale = "en") {
  return computeTrajectory({ tasks, logicalToday: TODAY, rangeDays: 7, now: NOW, ...over }, locale);
}

describe("buckets", () => {
  it("spans the range oldest first with short and weekday labels", () => {
    const { buckets } = figures([], { rangeDays: 30 });
    expect(buckets).toHaveLength(30);
    expect(buckets[0].dateStr).toBe("2025-02-06");
    expect(buckets.at(-1)).toMatchObject({ dateStr: TODAY, shortLabel: "3/7", weekdayLabel: "Fri" });
    expect(figures([], {}, "zh-CN").buckets.at(-1)!.weekdayLabel).toBe("五");
  });

  it("places a completion before the rollover hour on the previous logical day, in the night band", () => {
    const late = done("late", local("2025-03-07", "01:30"));
    const other = done("other", local("2025-03-05", "23:00"));
    const f = figures([late, other], { rolloverHour: 4 });
    expect(f.buckets.find((b) => b.dateStr === "2025-03-06")!.completedTasks).toEqual([late]);
    expect(f.buckets.at(-1)!.completedTasks).toEqual([]);
    expect(f.peak).toEqual({ band: expect.objectContaining({ id: "night" }), share: 100 });
  });

  it("skips deleted, abandoned and out-of-range tasks and counts running focus time of pending tasks", () => {
    const f = figures([
      done("old", local("2025-02-21", "10:00"), { scheduledDate: TODAY }),
      testTask("gone", { status: "abandoned", scheduledDate: TODAY, actualSec: 600 }),
      testTask("deleted", { scheduledDate: TODAY, actualSec: 600, deletedAt: local(TODAY, "09:00") }),
      testTask("running", {
        scheduledDate: TODAY,
        actualSec: 60,
        isFocused: true,
        focusStartedAt: local(TODAY, "19:50"),
      }),
    ]);
    expect(f.totalCompleted).toBe(0);
    expect(f.totalFocusedSec).toBe(660);
    expect(f.buckets.at(-1)!.focusedSec).toBe(660);
  });

  it("adds up high-priority completions and done subtasks", () => {
    const sub = (completed: boolean) => ({ id: "s", taskId: "t", title: "s", completed, sortOrder: 0, createdAt: "" });
    const f = figures([
      done("a", local(TODAY, "10:00"), { priority: "P0", subtasks: [sub(true), sub(true), sub(false)] }),
      done("b", local(TODAY, "11:00"), { priority: "P1" }),
      done("c", local(TODAY, "12:30"), { priority: "P2" }),
    ]);
    expect(f).toMatchObject({ totalCompleted: 3, highPriorityDone: 2, totalSubtasksDone: 2, activeDays: 1 });
  });
});

describe("intensity and streak", () => {
  it("normalises to the busiest day with a floor of 0.22", () => {
    const day = (focusedSec: number, completions: number) => ({
      focusedSec,
      completedTasks: Array.from({ length: completions }, (_, i) => testTask(`t${i}`)),
    });
    // 30 focused minutes scores 30, three completions 54.
    expect(intensities([day(1800, 0), day(0, 3), day(0, 0), day(60, 0)])).toEqual([30 / 54, 1, 0, 0.22]);
    // A single small score is the maximum itself, and no score at all stays 0.
    expect(intensities([day(30, 0)])).toEqual([0.5]);
    expect(intensities([day(0, 0)])).toEqual([0]);
  });

  it.each([
    { name: "four days before an idle logical day", active: [false, false, true, true, true, true, false], streak: 4 },
    { name: "a gap the day before yesterday", active: [true, true, true, true, false, true, false], streak: 1 },
    { name: "the logical day itself active", active: [false, false, false, false, false, true, true], streak: 2 },
    { name: "an idle yesterday ends it", active: [true, true, true, true, true, false, true], streak: 1 },
    { name: "nothing", active: [false, false], streak: 0 },
  ])("streak: $name", ({ active, streak }) => {
    expect(streakOf(active)).toBe(streak);
  });
});

describe("peak window", () => {
  it("needs two completions and breaks ties by the band first reached in task order", () => {
    const one = figures([done("a", local(TODAY, "10:00"))]);
    expect(one.peak).toBeNull();
    const afternoonFirst = figures([done("b", local(TODAY, "15:00")), done("a", local(TODAY, "10:00"))]);
    expect(afternoonFirst.peak).toEqual({ band: expect.objectContaining({ id: "afternoon" }), share: 50 });
    const morningFirst = figures([done("a", local(TODAY, "10:00")), done("b", local(TODAY, "15:00"))]);
    expect(morningFirst.peak!.band.id).toBe("morning");
  });
});

describe("highlights and AI count", () => {
  it("orders completions newest first, a missing completedAt counting as midnight of its day, at most 12", () => {
    const noTime = testTask("noTime", { status: "completed", scheduledDate: "2025-03-06" });
    const tasks = [
      done("early", local("2025-03-06", "08:00")),
      noTime,
      done("latest", local(TODAY, "09:00")),
      ...Array.from({ length: 12 }, (_, i) => done(`x${i}`, local("2025-03-02", `1${i % 10}:00`))),
    ];
    const f = figures(tasks);
    expect(f.highlights).toHaveLength(12);
    expect(f.highlights.slice(0, 3).map((h) => h.task.id)).toEqual(["latest", "early", "noTime"]);
  });

  it.each([
    { name: "onboarding never counts", apps: ["onboarding", null, ""], activities: undefined, count: 0, expected: 0 },
    { name: "tasks plus the surplus of the count", apps: ["MCP", "cli"], activities: undefined, count: 5, expected: 5 },
    { name: "the count never takes away", apps: ["MCP", "cli"], activities: undefined, count: 1, expected: 2 },
    {
      name: "activities add those not about an AI task",
      apps: ["MCP"],
      activities: [{ taskId: "t0" }, { taskId: "other" }, { taskId: null }],
      count: 3,
      expected: 3,
    },
  ])("AI-assisted: $name", ({ apps, activities, count, expected }) => {
    const tasks = apps.map((sourceApp, i) => testTask(`t${i}`, { sourceApp, scheduledDate: TODAY }));
    expect(figures(tasks, { aiActivities: activities, aiActivityCount: count }).aiAssistedCount).toBe(expected);
  });

  it("labels dates as today, yesterday or the short date with the time", () => {
    const f = figures([
      done("a", local(TODAY, "09:05")),
      done("b", local("2025-03-06", "21:00")),
      done("c", local("2025-03-03", "10:00")),
      testTask("d", { status: "completed", scheduledDate: "2025-03-06" }),
    ]);
    const clock = (m: Date) => `${m.getHours()}h`;
    const labels = f.highlights.map((h) => highlightDateLabel(h, f.buckets, TODAY, "en", clock));
    expect(labels).toEqual(["Today 9h", "Yesterday 21h", "Yesterday", "3/3 10h"]);
    expect(highlightDateLabel(f.highlights[0], f.buckets, TODAY, "zh-CN", clock)).toBe("今天 9h");
  });
});

describe("insight", () => {
  it.each([
    {
      name: "nothing at all",
      tasks: [],
      locale: "en",
      text: "Every focused minute leaves a ripple here. Start with one small step today.",
    },
    {
      name: "nothing at all (zh)",
      tasks: [],
      locale: "zh-CN",
      text: "每一分钟专注都会在这里留下青屿，开始今天的第一件小事吧。",
    },
    {
      name: "only focus time",
      tasks: [testTask("f", { scheduledDate: TODAY, actualSec: 5400 })],
      locale: "en",
      text: "1h 30m focused and 0 tasks completed over the last 7 days.",
    },
    {
      name: "only focus time (zh)",
      tasks: [testTask("f", { scheduledDate: TODAY, actualSec: 5400 })],
      locale: "zh-CN",
      text: "近 7 天累计专注 1h 30m，点亮了 0 颗嫩芽。",
    },
    {
      name: "peak, high priority and AI",
      tasks: [
        done("a", local(TODAY, "10:00"), { priority: "P0", sourceApp: "MCP" }),
        done("b", local(TODAY, "11:00"), { priority: "P1" }),
      ],
      locale: "en",
      text: "Your steadiest flow is 09:00–12:00 (100% of completions); tackled 2 high-priority tasks; AI assisted with 1 syncs.",
    },
    {
      name: "peak, high priority with steps (zh)",
      tasks: [
        done("a", local(TODAY, "10:00"), {
          priority: "P0",
          subtasks: [{ id: "s", taskId: "a", title: "s", completed: true, sortOrder: 0, createdAt: "" }],
        }),
        done("b", local(TODAY, "15:00")),
      ],
      locale: "zh-CN",
      text: "你在 09:00–12:00（上午）产出最稳，完成了 50% 的事项；攻克了 1 件高优重点，稳步走完 1 个拆解步骤。",
    },
    {
      name: "one high-priority task without a peak",
      tasks: [done("a", local(TODAY, "10:00"), { priority: "P1" })],
      locale: "en",
      text: "tackled 1 high-priority task.",
    },
  ])("$name", ({ tasks, locale, text }) => {
    expect(echoInsight(figures(tasks, {}, locale), locale)).toBe(text);
  });
});

describe("share card data", () => {
  it("hands over the figures with the peak's label in the locale and the first six highlights", () => {
    const tasks = Array.from({ length: 8 }, (_, i) => done(`t${i}`, local(TODAY, `1${i}:00`), { actualSec: 120 * i }));
    const data = toShareCardData(figures(tasks, {}, "zh-CN"), TODAY, "zh-CN", () => "hh:mm");
    expect(data).toMatchObject({
      rangeDays: 7,
      totalCompleted: 8,
      peakWindowLabel: "下午",
      peakWindowRange: "14:00–18:00",
    });
    expect(data.highlights).toHaveLength(6);
    expect(data.highlights[0]).toEqual({ title: "t7", dateLabel: "今天 hh:mm", focusedSec: 840, priority: "P2" });
    expect(data.buckets.at(-1)).toMatchObject({ completedCount: 8, intensity: 1 });
  });
});
