import { describe, expect, it } from "vitest";
import { settingsDefault } from "../records";
import { isRemindersMuted } from "../reminders";
import { applyMuteChoice, focusFigures, LARGE_RING, mergeById, SMALL_RING } from "./panelLogic";
import { testTask } from "../testing/tasks";

// Tests run in Europe/Berlin (UTC+1 in March).
const NOW = new Date("2025-03-07T09:15:30.250Z");

describe("mute menu", () => {
  it.each([
    ["1h", false, "2025-03-07T10:15:30.250Z"],
    ["2h", false, "2025-03-07T11:15:30.250Z"],
    ["today", false, "2025-03-07T22:59:59.000Z"],
    ["forever", true, null],
    ["resume", false, null],
  ] as const)("%s", (choice, muted, until) => {
    const saved = applyMuteChoice({ ...settingsDefault(), remindersMuted: true }, choice, NOW);
    expect(saved.remindersMuted).toBe(muted);
    expect(saved.remindersMutedUntil).toBe(until);
  });

  it("mutes nothing when 'today' is chosen in the last half second of the day", () => {
    const late = new Date(2025, 2, 7, 23, 59, 59, 500);
    const saved = applyMuteChoice(settingsDefault(), "today", late);
    expect(isRemindersMuted(saved, late)).toBe(false);
  });
});

describe("focus figures", () => {
  it("keeps the rings and bars at their floor for a short day", () => {
    const figures = focusFigures(600);
    expect(figures.minutes).toBe(10);
    expect(figures.smallOffset).toBeCloseTo(SMALL_RING * (1 - 0.08));
    expect(figures.largeOffset).toBeCloseTo(LARGE_RING * (1 - 0.06));
    // s = 0.18: 0.42 × 18 = 7.56 and the rest stay under 20 %, so every bar shows its floor.
    expect(figures.bars).toEqual([20, 20, 20, 20, 20]);
  });

  it("fills both rings from 180 minutes and the bars from 90", () => {
    expect(focusFigures(180 * 60)).toMatchObject({ smallOffset: 0, largeOffset: 0, bars: [42, 72, 95, 65, 84] });
    expect(focusFigures(90 * 60).bars).toEqual([42, 72, 95, 65, 84]);
    expect(focusFigures(45 * 60).bars).toEqual([21, 36, 48, 33, 42]);
    expect(focusFigures(-30).minutes).toBe(0);
  });
});

describe("calendar tasks", () => {
  it("keeps one task per id, later lists winning", () => {
    const early = testTask("a", { title: "old" });
    const late = testTask("a", { title: "new" });
    expect(mergeById([early, testTask("b")], [late]).map((t) => [t.id, t.title])).toEqual([
      ["a", "new"],
      ["b", "b"],
    ]);
  });
});
