import { describe, expect, it } from "vitest";
import {
  dateOfInstant,
  hasFocusMetadata,
  logicalDate,
  logicalDayStart,
  nextDateLabel,
  nextDateOnWeekday,
  nextOccurrenceDate,
  normalizeRecurrence,
  occursOnDate,
  priorityOptions,
  projectRecurringTasks,
  recurrenceDetailLabel,
  recurrenceLabel,
  shiftTaskToDate,
  type RecurringTaskFields,
} from "./dates";
import { createImeGuard } from "./useImeGuard";

const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min);

describe("logicalDate", () => {
  it.each([
    [local(2025, 3, 7, 3, 59), 4, "2025-03-06"],
    [local(2025, 3, 7, 4, 0), 4, "2025-03-07"],
    [local(2025, 3, 7, 0, 30), 0, "2025-03-07"],
    [local(2025, 3, 1, 2, 0), 4, "2025-02-28"],
    [local(2025, 1, 1, 1, 0), 4, "2024-12-31"],
    // The spring-forward night in Berlin: 02:00 does not exist, 03:30 is still the day before.
    [local(2025, 3, 30, 3, 30), 4, "2025-03-29"],
  ])("%s with rollover %i is %s", (moment, hour, expected) => {
    expect(logicalDate(moment, hour)).toBe(expected);
  });

  it("accepts instants as text and defaults to the hour 4", () => {
    expect(logicalDate("2025-03-07T02:30:00Z")).toBe("2025-03-06"); // 03:30 in Berlin
    expect(logicalDate("2025-03-07T03:30:00Z")).toBe("2025-03-07");
  });

  it("runs in the zone the test configuration fixes", () => {
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe("Europe/Berlin");
  });
});

describe("the logical day counts the rollover hour in elapsed time", () => {
  // Berlin, 2025-03-30: clocks jump from 02:00 to 03:00, so four hours after midnight is 05:00.
  it.each([
    ["2025-03-30T04:30:00+02:00", 4, "2025-03-29"],
    ["2025-03-30T04:59:59+02:00", 4, "2025-03-29"],
    ["2025-03-30T05:00:00+02:00", 4, "2025-03-30"],
    ["2025-03-30T03:59:00+02:00", 3, "2025-03-29"], // three hours after midnight is 04:00
    ["2025-03-30T04:00:00+02:00", 3, "2025-03-30"],
    ["2025-03-30T01:59:00+01:00", 2, "2025-03-29"],
    ["2025-03-30T03:00:00+02:00", 2, "2025-03-30"],
    // 2025-10-26: 03:00 falls back to 02:00, so four hours after midnight is 03:00.
    ["2025-10-26T02:59:00+01:00", 4, "2025-10-25"],
    ["2025-10-26T03:00:00+01:00", 4, "2025-10-26"],
    ["2025-10-26T03:30:00+01:00", 4, "2025-10-26"],
  ])("%s with rollover %i is %s", (instant, hour, expected) => {
    expect(logicalDate(instant, hour)).toBe(expected);
  });

  it("begins each day where its dates change", () => {
    expect(new Date(logicalDayStart("2025-03-30", 4)).toISOString()).toBe("2025-03-30T03:00:00.000Z"); // 05:00 CEST
    expect(new Date(logicalDayStart("2025-03-07", 4)).toISOString()).toBe("2025-03-07T03:00:00.000Z"); // 04:00 CET
    expect(new Date(logicalDayStart("2025-10-26", 4)).toISOString()).toBe("2025-10-26T02:00:00.000Z"); // 03:00 CET
    expect(new Date(logicalDayStart("2025-03-30", 0)).toISOString()).toBe("2025-03-29T23:00:00.000Z");
    for (const day of ["2025-03-30", "2025-10-26", "2025-03-07"]) {
      const start = logicalDayStart(day, 4);
      expect([logicalDate(start - 1, 4), logicalDate(start, 4)]).toEqual([
        day === "2025-03-07" ? "2025-03-06" : day === "2025-03-30" ? "2025-03-29" : "2025-10-25",
        day,
      ]);
    }
  });

  it("begins where the gap ends when local midnight itself is skipped", () => {
    // Santiago, 2024-09-08: clocks jump from 00:00 to 01:00 (-04 to -03).
    const zone = process.env.TZ;
    process.env.TZ = "America/Santiago";
    try {
      expect(new Date(logicalDayStart("2024-09-08", 0)).toISOString()).toBe("2024-09-08T04:00:00.000Z"); // 01:00 -03
      expect(new Date(logicalDayStart("2024-09-08", 4)).toISOString()).toBe("2024-09-08T08:00:00.000Z"); // 05:00 -03
      expect(logicalDate("2024-09-08T04:59:00-03:00", 4)).toBe("2024-09-07");
      expect(logicalDate("2024-09-08T05:00:00-03:00", 4)).toBe("2024-09-08");
    } finally {
      process.env.TZ = zone;
    }
  });
});

describe("dateOfInstant", () => {
  it.each([
    [null, null],
    ["", null],
    ["2025-03-07T23:30:00Z", "2025-03-08"],
    ["2025-03-07", "2025-03-07"],
    ["2025-03-07garbage", "2025-03-07"],
    ["bad", null],
  ])("%s -> %s", (input, expected) => {
    expect(dateOfInstant(input)).toBe(expected);
  });
});

describe("nextDateOnWeekday", () => {
  it("keeps a matching day and wraps day numbers", () => {
    expect(nextDateOnWeekday("2025-03-07", 5)).toBe("2025-03-07"); // Friday
    expect(nextDateOnWeekday("2025-03-07", 1)).toBe("2025-03-10");
    expect(nextDateOnWeekday("2025-03-07", -1)).toBe("2025-03-08"); // -1 = Saturday
    expect(nextDateOnWeekday("2025-03-07", 7)).toBe("2025-03-09");
  });
});

describe("nextOccurrenceDate", () => {
  it.each([
    ["2025-03-07", "weekdays", "2025-03-07", "2025-03-10"],
    ["2025-03-07", "daily", "2025-03-12", "2025-03-13"],
    ["2025-03-07", "daily", "2025-03-01", "2025-03-08"],
    ["2025-03-07", "weekly", null, "2025-03-14"],
    ["2025-03-29", "daily", null, "2025-03-30"],
    ["2025-12-31", "weekdays", null, "2026-01-01"],
  ])("%s %s completed %s -> %s", (scheduled, recurrence, completion, expected) => {
    expect(nextOccurrenceDate(scheduled, recurrence, completion)).toBe(expected);
  });
});

describe("occursOnDate", () => {
  it("weekly holds on later Mondays only, never on the anchor", () => {
    expect(occursOnDate("2025-03-03", "weekly", "2025-03-03")).toBe(false);
    expect(occursOnDate("2025-03-03", "weekly", "2025-03-10")).toBe(true);
    expect(occursOnDate("2025-03-03", "weekly", "2025-03-31")).toBe(true); // across DST
    expect(occursOnDate("2025-03-03", "weekly", "2025-03-11")).toBe(false);
  });
  it("daily holds every later day, weekdays skip the weekend", () => {
    expect(occursOnDate("2025-03-03", "daily", "2025-03-04")).toBe(true);
    expect(occursOnDate("2025-03-03", "daily", "2025-03-02")).toBe(false);
    expect(occursOnDate("2025-03-03", "weekdays", "2025-03-08")).toBe(false);
    expect(occursOnDate("2025-03-03", "weekdays", "2025-03-10")).toBe(true);
    expect(occursOnDate(null, "daily", "2025-03-10")).toBe(false);
  });
});

describe("projectRecurringTasks", () => {
  const task = (over: Partial<RecurringTaskFields> & { id: string }) => ({
    title: "Standup",
    status: "pending",
    scheduledDate: "2025-03-03",
    recurrence: "daily",
    startAt: null,
    deletedAt: null,
    ...over,
  });

  it("shows two daily tasks of the same title once, in input order", () => {
    const tasks = [task({ id: "a" }), task({ id: "b", title: " standup " }), task({ id: "c", title: "Review" })];
    expect(projectRecurringTasks(tasks, "2025-03-05").map((t) => t.id)).toEqual(["a", "c"]);
  });

  it("leaves a task out when one of the same title already sits on the day", () => {
    const tasks = [
      task({ id: "a" }),
      task({ id: "stored", title: "STANDUP ", recurrence: null, scheduledDate: "2025-03-05" }),
    ];
    expect(projectRecurringTasks(tasks, "2025-03-05")).toEqual([]);
  });

  it("ignores done, deleted and non-recurring tasks and anchors on the start day", () => {
    const tasks = [
      task({ id: "done", status: "completed" }),
      task({ id: "gone", deletedAt: "2025-03-01T00:00:00Z" }),
      task({ id: "once", recurrence: null }),
      task({ id: "late", recurrence: "weekly", scheduledDate: "2025-03-01", startAt: "2025-03-03T08:00:00Z" }),
    ];
    expect(projectRecurringTasks(tasks, "2025-03-10").map((t) => t.id)).toEqual(["late"]);
    expect(projectRecurringTasks(tasks, "")).toEqual([]);
  });
});

describe("shiftTaskToDate", () => {
  it("keeps the local wall-clock time across a DST change", () => {
    // 09:00 in Berlin on 2025-03-28 (UTC+1) moved to 2025-03-31 (UTC+2).
    const shifted = shiftTaskToDate("2025-03-28T08:00:00.000Z", "2025-03-28T09:30:15.500Z", "2025-03-28", "2025-03-31");
    expect(shifted).toEqual({ startAt: "2025-03-31T07:00:00.000Z", dueAt: "2025-03-31T08:30:15.000Z" });
  });
  it("counts from the scheduled date without a start and drops what does not parse", () => {
    expect(shiftTaskToDate(null, "2025-03-07T10:00:00Z", "2025-03-07", "2025-03-10")).toEqual({
      startAt: null,
      dueAt: "2025-03-10T10:00:00.000Z",
    });
    expect(shiftTaskToDate("nonsense", null, "2025-03-07", "2025-03-10")).toEqual({ startAt: null, dueAt: null });
  });
});

describe("labels", () => {
  it.each([
    ["2025-03-08", "en", "tomorrow"],
    ["2025-03-09", "en", "Sun (03-09)"],
    ["2025-03-08", "zh-CN", "明天"],
    ["2025-03-09", "zh-CN", "后天"],
    ["2025-03-14", "zh-CN", "03-14 周五"],
  ])("nextDateLabel %s in %s", (date, locale, expected) => {
    expect(nextDateLabel(date, "2025-03-07", locale)).toBe(expected);
  });

  it("names recurrences in both languages", () => {
    expect(recurrenceLabel(null)).toBe("");
    expect(recurrenceLabel("weekdays", "en")).toBe("Weekdays");
    expect(recurrenceLabel("daily")).toBe("每日");
    expect(recurrenceLabel("anything", "de")).toBe("每周");
    expect(recurrenceDetailLabel("weekly", "2025-03-10", "en")).toBe("Weekly · Mon");
    expect(recurrenceDetailLabel("weekly", "2025-03-09", "zh-CN")).toBe("每周日");
    expect(recurrenceDetailLabel("daily", "2025-03-09", "en")).toBe("Daily");
  });

  it("gives Chinese priority labels for zh-CN only", () => {
    expect(priorityOptions("code", "zh-CN").map((o) => o.label)).toEqual(["P0 必做", "P1 优先", "P2 常规", "P3 稍后"]);
    expect(priorityOptions("code", "de")[3]).toEqual({ value: "P3", label: "P3 Later", short: "P3" });
  });
});

describe("normalizeRecurrence and hasFocusMetadata", () => {
  it.each([
    [" Daily ", "daily"],
    ["WEEKLY", "weekly"],
    ["monthly", null],
    ["", null],
    [null, null],
  ])("normalizeRecurrence(%s) = %s", (input, expected) => {
    expect(normalizeRecurrence(input)).toBe(expected);
  });

  it.each([
    [{}, false, false],
    [{}, true, true],
    [{ focusState: "focusing", sourcePid: 0, sourceApp: "" }, false, false],
    [{ focusState: "waiting" }, false, true],
    [{ attentionMessage: "look" }, false, true],
    [{ sourcePid: 42 }, false, true],
    [{ sourceCwd: "/repo" }, false, true],
  ])("hasFocusMetadata(%o, %s) = %s", (task, force, expected) => {
    expect(hasFocusMetadata(task, force)).toBe(expected);
  });
});

describe("ime guard", () => {
  it("holds Enter while composing and for 32 ms after", () => {
    let now = 1000;
    const guard = createImeGuard(() => now);
    expect(guard.isImeEvent({ key: "Enter" })).toBe(false);
    guard.onCompositionStart();
    expect(guard.isImeEvent({ key: "Enter" })).toBe(true);
    guard.onCompositionEnd();
    now += 20;
    expect(guard.isImeEvent({ key: "Enter" })).toBe(true);
    now += 20;
    expect(guard.isImeEvent({ key: "Enter" })).toBe(false);
    expect(guard.isImeEvent({ key: "Process" })).toBe(true);
    expect(guard.isImeEvent({ key: "Enter", keyCode: 229 })).toBe(true);
    expect(guard.isImeEvent({ key: "Enter", nativeEvent: { isComposing: true } })).toBe(true);
  });
});
