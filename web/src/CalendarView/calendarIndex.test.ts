import { describe, expect, it } from "vitest";
import { testTask } from "../testing/tasks";
import {
  buildDayIndex,
  dayDots,
  EMPTY_DAY,
  monthCells,
  monthHeading,
  monthProjections,
  splitDay,
  unfinishedOfDay,
} from "./calendarIndex";

// Local instants, so that the day keys do not depend on the test machine's zone.
const local = (date: string, time: string) => new Date(`${date}T${time}:00`).toISOString();

describe("buildDayIndex", () => {
  it.each([
    {
      name: "completed on the local day of completedAt, even past midnight",
      task: testTask("a", {
        status: "completed",
        startAt: local("2025-03-03", "22:00"),
        completedAt: local("2025-03-04", "01:30"),
      }),
      day: "2025-03-04",
      list: "completed",
    },
    {
      name: "completed without completedAt falls back to the start",
      task: testTask("a", { status: "completed", startAt: local("2025-03-03", "09:00"), scheduledDate: "2025-03-01" }),
      day: "2025-03-03",
      list: "completed",
    },
    {
      name: "completed without either falls back to the scheduled date",
      task: testTask("a", { status: "completed", scheduledDate: "2025-03-01" }),
      day: "2025-03-01",
      list: "completed",
    },
    {
      name: "abandoned on its start day, never on completedAt",
      task: testTask("a", {
        status: "abandoned",
        startAt: local("2025-03-05", "09:00"),
        completedAt: local("2025-03-09", "09:00"),
      }),
      day: "2025-03-05",
      list: "abandoned",
    },
    {
      name: "pending on its scheduled date without a start",
      task: testTask("a", { scheduledDate: "2025-03-06" }),
      day: "2025-03-06",
      list: "start",
    },
    {
      name: "a text that is no instant keeps its first ten characters",
      task: testTask("a", { startAt: "2025-03-08 garbage" }),
      day: "2025-03-08",
      list: "start",
    },
  ])("$name", ({ task, day, list }) => {
    const index = buildDayIndex([task]);
    expect([...index.keys()]).toEqual([day]);
    expect(index.get(day)![list as "start"]).toEqual([task]);
  });

  it("files a pending task under its start and its due day, skips deleted tasks, keeps input order", () => {
    const spanning = testTask("span", { startAt: local("2025-03-03", "09:00"), dueAt: local("2025-03-05", "18:00") });
    const sameDay = testTask("same", { startAt: local("2025-03-05", "09:00"), dueAt: local("2025-03-05", "18:00") });
    const gone = testTask("gone", { scheduledDate: "2025-03-05", deletedAt: "2025-03-05T10:00:00Z" });
    const index = buildDayIndex([spanning, sameDay, gone]);
    expect(index.get("2025-03-03")!.start).toEqual([spanning]);
    expect(index.get("2025-03-05")!.due).toEqual([spanning, sameDay]);
    expect(index.get("2025-03-05")!.start).toEqual([sameDay]);
    expect(dayDots(index.get("2025-03-03")!, [])).toEqual(["start"]);
    expect(dayDots(index.get("2025-03-05")!, [])).toEqual(["start", "due"]);
    // A past day's undone list names the task once although it is in two lists.
    expect(unfinishedOfDay(index.get("2025-03-05")!).map((t) => t.id)).toEqual(["same", "span"]);
  });
});

describe("dayDots", () => {
  const abandoned = testTask("x", { status: "abandoned" });
  it.each([
    {
      name: "abandoned alone shows grey",
      lists: { ...EMPTY_DAY, abandoned: [abandoned] },
      projected: [],
      dots: ["abandoned"],
    },
    {
      name: "grey gives way to any other mark",
      lists: { ...EMPTY_DAY, abandoned: [abandoned], completed: [testTask("c", { status: "completed" })] },
      projected: [],
      dots: ["completed"],
    },
    { name: "a projection lights amber", lists: EMPTY_DAY, projected: [testTask("r")], dots: ["recurring"] },
    {
      name: "a recurring start lights accent and amber",
      lists: { ...EMPTY_DAY, start: [testTask("r", { recurrence: "daily" })] },
      projected: [],
      dots: ["start", "recurring"],
    },
  ])("$name", ({ lists, projected, dots }) => {
    expect(dayDots(lists, projected)).toEqual(dots);
  });
});

describe("month grid", () => {
  it.each([
    { month: "2025-06 (1st a Sunday)", year: 2025, m: 6, leading: 6, days: 30 },
    { month: "2024-04 (1st a Monday)", year: 2024, m: 4, leading: 0, days: 30 },
    { month: "2025-02 (1st a Saturday)", year: 2025, m: 2, leading: 5, days: 28 },
    { month: "2024-02 (leap year, a Thursday)", year: 2024, m: 2, leading: 3, days: 29 },
  ])("$month has its leading cells and no trailing ones", ({ year, m, leading, days }) => {
    const cells = monthCells(year, m);
    expect(cells.length).toBe(leading + days);
    expect(cells.slice(0, leading).every((c) => c === null)).toBe(true);
    expect(cells[leading]).toBe(`${year}-${String(m).padStart(2, "0")}-01`);
    expect(cells.at(-1)).toBe(`${year}-${String(m).padStart(2, "0")}-${days}`);
  });

  it("writes the heading in each language and splits a broken logical day over the current date", () => {
    expect(monthHeading(2025, 3, "zh-CN")).toBe("2025年 3月");
    expect(monthHeading(2025, 3, "en")).toBe("Mar 2025");
    expect(splitDay("2025-xx-07", new Date(2030, 5, 9, 12))).toEqual({ year: 2025, month: 6, day: 7 });
  });
});

describe("monthProjections", () => {
  it("projects a daily task onto later days only, and not where a task of its title already stands", () => {
    const daily = testTask("d", { title: " Stretch ", recurrence: "daily", scheduledDate: "2025-03-07" });
    const copy = testTask("copy", { title: "stretch", scheduledDate: "2025-03-09" });
    const days = monthCells(2025, 3);
    const projections = monthProjections([daily, copy], days);
    expect(projections.has("2025-03-07")).toBe(false);
    expect(projections.has("2025-03-06")).toBe(false);
    expect(projections.get("2025-03-08")).toEqual([daily]);
    expect(projections.has("2025-03-09")).toBe(false);
    expect(projections.get("2025-03-31")).toEqual([daily]);
  });
});
