import { describe, expect, it } from "vitest";
import { alertDetailHeight, capsuleLayoutRequest, switchListRowsShown, type CapsuleLayoutInput } from "./capsuleLayout";

const rest: CapsuleLayoutInput = {
  peeking: false,
  alertShown: false,
  pillHeight: 34,
  hovered: false,
  celebrating: false,
  hasCurrentTask: true,
  idlePopover: "none",
  pendingCount: 0,
  switchMenuOpen: false,
  switchListLength: 0,
  focusListShown: false,
  carouselCount: 1,
  subtaskPanelOpen: false,
  subtaskCount: 0,
  subtasksDone: 0,
  hintShown: false,
};

describe("capsuleLayoutRequest", () => {
  it.each<[string, Partial<CapsuleLayoutInput>, number, number]>([
    ["at rest", {}, 0, 0],
    ["hovered", { hovered: true }, 38, 0],
    ["peeking, even when hovered", { peeking: true, hovered: true }, 0, 40],
    // The window is 40 px high under an alert, room for the 38 px task alert pill at every size.
    ["an alert on a standard capsule, hovered", { alertShown: true, hovered: true }, 0, 6],
    ["an alert on a compact capsule", { alertShown: true, pillHeight: 30 }, 0, 10],
    ["an alert on a large capsule", { alertShown: true, pillHeight: 40 }, 0, 0],
    ["an alert's whole text under it", { alertShown: true, alertDetail: 59 }, 0, 69],
    ["an alert's text capped", { alertShown: true, pillHeight: 30, alertDetail: 400 }, 0, 240],
    ["the pick list of 2", { hasCurrentTask: false, idlePopover: "pick", pendingCount: 2, hovered: true }, 38, 140],
    ["the pick list of 9", { hasCurrentTask: false, idlePopover: "pick", pendingCount: 9 }, 0, 236],
    ["the capture form hides the toolbar", { hasCurrentTask: false, idlePopover: "capture", hovered: true }, 0, 108],
    ["the switch menu, 2 steps, empty list", { switchMenuOpen: true, subtaskCount: 2 }, 0, 164],
    ["the switch menu capped", { switchMenuOpen: true, subtaskCount: 5, switchListLength: 6 }, 0, 240],
    ["the focus list of 3", { focusListShown: true, carouselCount: 3, hovered: true }, 38, 118],
    ["7 subtasks all done", { subtaskPanelOpen: true, subtaskCount: 7, subtasksDone: 7, hovered: true }, 0, 232],
    ["an empty subtask panel", { subtaskPanelOpen: true }, 0, 100],
    ["the first-use hint", { hintShown: true }, 0, 34],
    ["the hint under a celebration", { hintShown: true, celebrating: true, hovered: true }, 0, 0],
  ])("%s", (_, over, top, bottom) => {
    expect(capsuleLayoutRequest({ ...rest, ...over })).toEqual({ topExtra: top, bottomExtra: bottom });
  });
});

describe("switchListRowsShown", () => {
  it.each([
    // room, steps, rows in the list: rows shown whole in the room, at least one.
    [82, 0, 1, 1],
    [214, 0, 6, 5],
    [240, 0, 6, 6],
    [240, 3, 6, 3],
    [240, 5, 6, 3],
    [100, 3, 6, 1],
  ])("a room of %i with %i steps and %i rows shows %i", (room, steps, rows, shown) => {
    expect(switchListRowsShown(room, steps, rows)).toBe(shown);
  });
});

describe("alertDetailHeight", () => {
  it("grows by a line for each line the message takes, up to the largest room", () => {
    const short = alertDetailHeight('"Tea" is past its deadline', 280);
    expect(short).toBe(14 + 2 * 15);
    const long = alertDetailHeight(`"${"Quarterly report ".repeat(3)}" is past its deadline`, 280);
    expect(long).toBeGreaterThan(short);
    expect((long - 14) % 15).toBe(0);
    expect(alertDetailHeight("长".repeat(2000), 240)).toBe(236);
  });
});
