import { describe, expect, it } from "vitest";
import { parseQuickCapture } from "../capture";
import { captureTimes, emptyPicker, pickerLabel } from "./captureRules";

const texts = { startSuffix: (t: string) => `From ${t}`, dueSuffix: (t: string) => `By ${t}` };
const today = "2025-03-07";
const local = (date: string, time: string) => new Date(`${date}T${time}:00`).toISOString();

describe("picked time range", () => {
  it.each([
    [{}, null],
    [{ startTime: "14:00", dueTime: "16:00" }, "14:00-16:00"],
    [
      { startDate: "2025-03-15", startTime: "23:00", dueDate: "2025-03-16", dueTime: "01:00" },
      "03-15 23:00-03-16 01:00",
    ],
    [{ startDate: "2025-03-15", startTime: "09:00", dueTime: "10:00" }, "03-15 09:00-10:00"],
    [{ startTime: "09:30" }, "From 09:30"],
    [{ dueDate: "2025-03-09", dueTime: "18:00" }, "By 03-09 18:00"],
    [{ startDate: "2025-03-10", dueTime: "18:00" }, "By 03-10 18:00"],
  ])("%j reads %s", (picked, label) => {
    expect(pickerLabel({ ...emptyPicker, ...picked }, today, texts)).toBe(label);
  });

  it("wins over the typed time and sets the day from its dates", () => {
    const parse = parseQuickCapture("report 18:00", new Date(2025, 2, 7, 10), 4, "en");
    expect(captureTimes(parse, emptyPicker, false, today)).toEqual({
      startAt: null,
      dueAt: local(today, "18:00"),
      scheduledDate: today,
    });
    expect(captureTimes(parse, { ...emptyPicker, dueDate: "2025-03-09", dueTime: "12:00" }, false, today)).toEqual({
      startAt: null,
      dueAt: local("2025-03-09", "12:00"),
      scheduledDate: "2025-03-09",
    });
    // A picked start without its own day is today; a due time without a day follows the start's day.
    expect(
      captureTimes(
        parse,
        { ...emptyPicker, startDate: "2025-03-10", startTime: "09:00", dueTime: "10:00" },
        false,
        today,
      ),
    ).toEqual({
      startAt: local("2025-03-10", "09:00"),
      dueAt: local("2025-03-10", "10:00"),
      scheduledDate: "2025-03-10",
    });
    // An invalid picked time is no time: the grammar's stands.
    expect(captureTimes(parse, { ...emptyPicker, dueTime: "25:00" }, false, today).dueAt).toBe(local(today, "18:00"));
  });
});
