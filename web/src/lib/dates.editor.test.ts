// The range editor's date and time helpers, in the tests' zone (Europe/Berlin).
import { describe, expect, it } from "vitest";
import { getStrings } from "../i18n/strings";
import {
  addDays,
  addMinutesToDateTime,
  addMonths,
  buildMonthGrid,
  combineDateTime,
  currentHalfHour,
  formatMonthTitle,
  halfHourSlots,
  isValidTimeText,
  minutesBetween,
  monthOf,
  relativeDayLabel,
  toDateText,
  toTimeText,
  weekdayLabel,
} from "./dates";

describe("date and time texts", () => {
  it("reads a moment's local date and time, seconds dropped", () => {
    const moment = new Date("2025-03-07T23:59:59.900Z"); // 00:59:59 on the 8th in Berlin
    expect(toDateText(moment)).toBe("2025-03-08");
    expect(toTimeText(moment)).toBe("00:59");
  });

  it.each([
    ["00:00", true],
    ["23:59", true],
    ["09:30", true],
    ["24:00", false],
    ["9:30", false],
    ["12:60", false],
    ["12:3", false],
    ["", false],
    ["12:30 ", false],
  ])("time text %j valid: %s", (text, valid) => {
    expect(isValidTimeText(text)).toBe(valid);
  });

  it.each([
    ["2025-03-07", "09:30", "2025-03-07T08:30:00.000Z"],
    ["2025-07-01", "00:15", "2025-06-30T22:15:00.000Z"],
    // 02:30 does not exist on the spring-forward night: it reads as 03:30 summer time.
    ["2025-03-30", "02:30", "2025-03-30T01:30:00.000Z"],
    ["", "09:30", null],
    ["2025-03-07", "", null],
    ["2025-03-07", "25:00", null],
    ["2025-02-30", "09:00", null],
    ["tomorrow", "09:00", null],
  ])("combineDateTime(%j, %j) is %j", (date, time, expected) => {
    expect(combineDateTime(date, time)).toBe(expected);
  });
});

describe("day and month arithmetic", () => {
  it.each([
    ["2025-03-07", 1, "2025-03-08"],
    ["2025-03-29", 1, "2025-03-30"],
    ["2025-03-30", 1, "2025-03-31"],
    ["2025-10-26", -1, "2025-10-25"],
    ["2024-12-31", 1, "2025-01-01"],
    ["2024-02-28", 1, "2024-02-29"],
  ])("addDays(%s, %i) is %s", (date, n, expected) => {
    expect(addDays(date, n)).toBe(expected);
  });

  it.each([
    ["2025-01-31", 1, "2025-02-28"],
    ["2024-01-31", 1, "2024-02-29"],
    ["2025-03-31", -1, "2025-02-28"],
    ["2025-12-15", 1, "2026-01-15"],
    ["2025-05-31", 13, "2026-06-30"],
    ["not a date", 1, "not a date"],
  ])("addMonths(%s, %i) is %s", (date, n, expected) => {
    expect(addMonths(date, n)).toBe(expected);
  });

  it("builds Monday-first month grids of five or six weeks", () => {
    // June 2025 starts on a Sunday and has 30 days: 6 leading days + 30 > 35.
    const june = buildMonthGrid(2025, 5);
    expect(june).toHaveLength(42);
    expect(june[0]).toEqual({ dateStr: "2025-05-26", day: 26, inCurrentMonth: false });
    expect(june[6]).toEqual({ dateStr: "2025-06-01", day: 1, inCurrentMonth: true });
    // August 2025 starts on a Friday with 31 days: 4 + 31 = 35.
    const august = buildMonthGrid(2025, 7);
    expect(august).toHaveLength(35);
    expect(august[34]).toEqual({ dateStr: "2025-08-31", day: 31, inCurrentMonth: true });
    // September 2025 starts on a Monday: no leading days, the grid runs into October.
    const september = buildMonthGrid(2025, 8);
    expect(september[0].dateStr).toBe("2025-09-01");
    expect(september[34]).toEqual({ dateStr: "2025-10-05", day: 5, inCurrentMonth: false });
    // A month across the clock change keeps one cell per day.
    const march = buildMonthGrid(2025, 2).map((c) => c.dateStr);
    expect(new Set(march).size).toBe(march.length);
    expect(march).toContain("2025-03-30");
    expect(march).toContain("2025-03-31");
  });

  it("reads the month of a date text, else the current month", () => {
    expect(monthOf("2025-12-31")).toEqual({ year: 2025, month: 11 });
    expect(monthOf("", new Date(2026, 1, 10))).toEqual({ year: 2026, month: 1 });
    expect(monthOf("2025-13-01", new Date(2026, 1, 10))).toEqual({ year: 2026, month: 1 });
  });

  it("titles a month in each language", () => {
    expect(formatMonthTitle(2025, 0, "en")).toBe("Jan 2025");
    expect(formatMonthTitle(2025, 11, "en")).toBe("Dec 2025");
    expect(formatMonthTitle(2025, 2, "zh-CN")).toBe("2025年3月");
  });
});

describe("spans of a range", () => {
  it.each([
    ["same day", "2025-03-07", "09:30", "2025-03-07", "12:00", 150],
    ["past midnight", "2025-03-07", "22:00", "2025-03-08", "01:00", 180],
    ["over the spring-forward night", "2025-03-29", "22:00", "2025-03-30", "04:00", 300],
    ["over the fall-back night", "2025-10-25", "22:00", "2025-10-26", "04:00", 420],
    ["end before start", "2025-03-07", "12:00", "2025-03-07", "09:00", null],
    ["zero length", "2025-03-07", "12:00", "2025-03-07", "12:00", null],
    ["invalid end time", "2025-03-07", "12:00", "2025-03-07", "9:3", null],
  ])("%s", (_name, startDate, startTime, endDate, endTime, expected) => {
    expect(minutesBetween(startDate, startTime, endDate, endTime)).toBe(expected);
  });

  it.each([
    ["2025-03-07", "23:30", 45, { date: "2025-03-08", time: "00:15" }],
    ["2025-03-07", "09:00", 60, { date: "2025-03-07", time: "10:00" }],
    ["2025-03-30", "01:30", 60, { date: "2025-03-30", time: "03:30" }],
    ["2025-03-07", "09:00", 0, null],
    ["2025-03-07", "9:00", 30, null],
  ] as const)("%s %s + %i min", (date, time, minutes, expected) => {
    expect(addMinutesToDateTime(date, time, minutes)).toEqual(expected);
  });
});

describe("labels and slots", () => {
  it.each([
    ["2025-03-09", "en", "Sun"],
    ["2025-03-10", "en", "Mon"],
    ["2025-03-09", "zh-CN", "周日"],
    ["2025-03-15", "zh-CN", "周六"],
    ["nope", "en", ""],
  ])("weekdayLabel(%s, %s) is %j", (date, locale, expected) => {
    expect(weekdayLabel(date, locale)).toBe(expected);
  });

  it.each([
    ["", "Today", "今天"],
    ["2025-03-07", "Today", "今天"],
    ["2025-03-08", "Tomorrow", "明天"],
    ["2025-03-09", "+2d", "后天"],
    ["2025-03-10", "03-10", "03-10"],
    ["2025-03-06", "03-06", "03-06"],
  ])("relativeDayLabel(%j)", (date, english, chinese) => {
    expect(relativeDayLabel(date, "2025-03-07", getStrings("en").timeRange)).toBe(english);
    expect(relativeDayLabel(date, "2025-03-07", getStrings("zh-CN").timeRange)).toBe(chinese);
  });

  it("lists 48 half-hour slots from 07:00 wrapping to 06:30", () => {
    expect(halfHourSlots).toHaveLength(48);
    expect(halfHourSlots.slice(0, 2)).toEqual(["07:00", "07:30"]);
    const late = halfHourSlots.indexOf("23:30");
    expect(halfHourSlots.slice(late, late + 3)).toEqual(["23:30", "00:00", "00:30"]);
    expect(halfHourSlots[47]).toBe("06:30");
    expect(new Set(halfHourSlots).size).toBe(48);
  });

  it.each([
    [new Date(2025, 2, 7, 9, 0), "09:00"],
    [new Date(2025, 2, 7, 9, 29, 59), "09:00"],
    [new Date(2025, 2, 7, 9, 30), "09:30"],
    [new Date(2025, 2, 7, 23, 59), "23:30"],
  ])("currentHalfHour at %s is %s", (now, expected) => {
    expect(currentHalfHour(now)).toBe(expected);
  });
});
