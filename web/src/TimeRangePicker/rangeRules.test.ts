// The range editor's rules on a fixed logical today (Friday 7 March 2025, Berlin).
import { describe, expect, it } from "vitest";
import {
  applyOffset,
  applyPreset,
  isPresetSelected,
  pickEndDate,
  pickEndTime,
  pickStartDate,
  pickStartTime,
  typeEndTime,
  typeStartTime,
  viewOf,
  type RangeContext,
  type RangeTexts,
} from "./rangeRules";

const TODAY = "2025-03-07";
const NOW = new Date(2025, 2, 7, 10, 17, 42);
const ctx = (estimate: number | null = null): RangeContext => ({ today: TODAY, estimate, now: NOW });
const range = (startDate = "", startTime = "", dueDate = "", dueTime = ""): RangeTexts => ({
  startDate,
  startTime,
  dueDate,
  dueTime,
});

describe("presets", () => {
  it.each([
    ["morning", range(), null, range(TODAY, "09:30", TODAY, "12:00"), 150],
    ["afternoon", range(), null, range(TODAY, "14:00", TODAY, "18:00"), 240],
    ["evening", range(), null, range(TODAY, "19:30", TODAY, "21:30"), 120],
    ["now1h", range(), 45, range(TODAY, "10:17", TODAY, "11:02"), 45],
    ["now1h", range(), 600, range(TODAY, "10:17", TODAY, "11:17"), 60],
    ["now1h", range(), null, range(TODAY, "10:17", TODAY, "11:17"), 60],
    ["tomorrow", range(), null, range("2025-03-08", "09:30", "2025-03-08", "12:00"), 150],
    // Times are kept and the old span of days carries over.
    [
      "tomorrow",
      range(TODAY, "22:00", "2025-03-08", "01:00"),
      null,
      range("2025-03-08", "22:00", "2025-03-09", "01:00"),
      180,
    ],
    ["tomorrow", range("", "22:00", "", "01:00"), null, range("2025-03-08", "22:00", "2025-03-09", "01:00"), 180],
    // The kept start time is after the default end: the end is pushed, as everywhere else.
    ["tomorrow", range(TODAY, "14:00", "", ""), null, range("2025-03-08", "14:00", "2025-03-08", "15:00"), 60],
    ["tomorrow", range(TODAY, "", "", "10:00"), null, range("2025-03-08", "09:30", "2025-03-08", "10:00"), 30],
  ] as const)("%s over %j (estimate %s)", (preset, start, estimate, expected, estimatedMin) => {
    const change = applyPreset(preset, start, ctx(estimate));
    expect(change).toEqual(estimatedMin === undefined ? expected : { ...expected, estimatedMin });
  });

  it("marks the preset the current values equal", () => {
    const morning = range(TODAY, "09:30", TODAY, "12:00");
    expect(isPresetSelected("morning", morning, TODAY)).toBe(true);
    expect(isPresetSelected("afternoon", morning, TODAY)).toBe(false);
    expect(isPresetSelected("now1h", morning, TODAY)).toBe(false);
    expect(isPresetSelected("morning", range("2025-03-08", "09:30", "2025-03-08", "12:00"), TODAY)).toBe(false);
    expect(isPresetSelected("tomorrow", range("2025-03-08", "", "", ""), TODAY)).toBe(true);
  });
});

describe("spans", () => {
  it.each([
    ["morning", range(TODAY, "09:30", TODAY, "12:00"), 150, 1, false],
    ["past midnight", range(TODAY, "22:00", "2025-03-08", "01:00"), 180, 2, true],
    ["two days", range(TODAY, "09:00", "2025-03-08", "11:30"), 1590, 2, true],
    ["no start date uses today", range("", "09:00", "", "10:00"), 60, 1, false],
    ["end date away from today without a start time", range("", "", "2025-03-09", ""), null, 1, true],
    ["end before start", range(TODAY, "12:00", TODAY, "09:00"), null, 1, false],
  ])("%s", (_name, r, duration, daySpan, crossDay) => {
    expect(viewOf(r, TODAY)).toMatchObject({ duration, daySpan, crossDay });
  });
});

describe("typing", () => {
  it("22:00 then 01:00 ends tomorrow with the 180 minutes as estimate", () => {
    const start = typeStartTime("22:00", range(), ctx());
    expect(start).toEqual({ ...range(TODAY, "22:00", "", "") });
    const end = typeEndTime("01:00", start!, ctx());
    expect(end).toEqual({ ...range(TODAY, "22:00", "2025-03-08", "01:00"), estimatedMin: 180 });
    expect(viewOf(end!, TODAY).crossDay).toBe(true);
  });

  it("changes the times but not the estimate for a range of 780 minutes", () => {
    expect(typeEndTime("21:00", range(TODAY, "08:00", TODAY, ""), ctx())).toEqual(
      range(TODAY, "08:00", TODAY, "21:00"),
    );
  });

  it.each([
    ["25:00", null],
    ["12:75", null],
    ["9:3", range(TODAY, "9:3", "", "")],
    ["a9b:3", range(TODAY, "9:3", "", "")],
    ["09:300", range(TODAY, "09:30", "", "")],
  ])("start typed as %j", (typed, expected) => {
    expect(typeStartTime(typed, range(), ctx())).toEqual(expected);
  });

  it("a valid start pushes an end that is no longer after it", () => {
    expect(typeStartTime("11:00", range(TODAY, "09:00", TODAY, "10:00"), ctx(30))).toEqual({
      ...range(TODAY, "11:00", TODAY, "11:30"),
      estimatedMin: 30,
    });
    expect(typeStartTime("23:30", range(TODAY, "09:00", TODAY, "10:00"), ctx())).toEqual({
      ...range(TODAY, "23:30", "2025-03-08", "00:30"),
      estimatedMin: 60,
    });
  });

  it("an end typed before the start's day is raised to it", () => {
    expect(typeEndTime("12:00", range("2025-03-08", "10:00", TODAY, "11:00"), ctx())).toEqual({
      ...range("2025-03-08", "10:00", "2025-03-08", "12:00"),
      estimatedMin: 120,
    });
  });
});

describe("picking", () => {
  it("a start slot with no end sets the end from the estimate", () => {
    expect(pickStartTime("10:00", range(TODAY, "09:00", "", ""), ctx(45))).toEqual({
      ...range(TODAY, "10:00", TODAY, "10:45"),
      estimatedMin: 45,
    });
    expect(pickStartTime("10:00", range("", "", "", ""), ctx(null))).toEqual(range(TODAY, "10:00", "", ""));
  });

  it("an end slot falls on the start day, or the next when it is not later", () => {
    expect(pickEndTime("10:00", range("2025-03-02", "09:00", "2025-03-04", "10:00"), ctx())).toEqual({
      ...range("2025-03-02", "09:00", "2025-03-02", "10:00"),
      estimatedMin: 60,
    });
    // 23 hours is a span, not an estimate.
    expect(pickEndTime("08:00", range(TODAY, "09:00", "", ""), ctx())).toEqual(
      range(TODAY, "09:00", "2025-03-08", "08:00"),
    );
    expect(pickEndTime("08:00", range("", "", "", ""), ctx())).toEqual(range("", "", TODAY, "08:00"));
  });

  it("an offset without a start time starts now on the logical today", () => {
    expect(applyOffset(30, range(), { ...ctx(), today: "2025-03-06" })).toEqual({
      ...range("2025-03-06", "10:17", "2025-03-06", "10:47"),
      estimatedMin: 30,
    });
    expect(applyOffset(120, range("2025-03-08", "23:00", "", ""), ctx())).toEqual({
      ...range("2025-03-08", "23:00", "2025-03-09", "01:00"),
      estimatedMin: 120,
    });
  });

  it("an end date before the start is replaced by the start once a start time is set", () => {
    const tomorrowStart = range("2025-03-08", "09:00", "2025-03-08", "10:00");
    expect(pickEndDate(TODAY, tomorrowStart, ctx())).toEqual({ ...tomorrowStart, estimatedMin: 60 });
    expect(pickEndDate(TODAY, range("2025-03-08", "", "", ""), ctx())).toEqual(range("2025-03-08", "", TODAY, ""));
  });

  it("a start date moves an earlier end along and pushes a same-day end", () => {
    expect(pickStartDate("2025-03-10", range(TODAY, "09:00", TODAY, "10:00"), ctx())).toEqual({
      ...range("2025-03-10", "09:00", "2025-03-10", "10:00"),
      estimatedMin: 60,
    });
    expect(pickStartDate("2025-03-08", range(TODAY, "22:00", "2025-03-12", "01:00"), ctx())).toEqual(
      range("2025-03-08", "22:00", "2025-03-12", "01:00"),
    );
    expect(pickStartDate("2025-03-08", range(TODAY, "22:00", "2025-03-08", "01:00"), ctx(90))).toEqual({
      ...range("2025-03-08", "22:00", "2025-03-08", "23:30"),
      estimatedMin: 90,
    });
  });
});
