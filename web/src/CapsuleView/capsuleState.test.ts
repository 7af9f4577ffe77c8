import { describe, expect, it } from "vitest";
import { testTask } from "../testing/tasks";
import {
  capsuleFace,
  capsuleReducer,
  currentCapsuleTask,
  initialCapsuleState,
  type CapsuleAction,
  type CapsuleState,
} from "./capsuleState";

function run(actions: CapsuleAction[], from: CapsuleState = initialCapsuleState(true)): CapsuleState {
  return actions.reduce(capsuleReducer, from);
}

describe("the capsule's state", () => {
  it.each([
    [null, ["a", "b", "c"], "b"],
    ["a", ["a", "b", "c"], "b"],
    ["c", ["a", "b", "c"], "a"],
    ["gone", ["a", "b"], "b"],
    [null, ["a"], null],
  ] as const)("advances from %s in %j to %s, sliding up", (selected, ids, next) => {
    const from = { ...initialCapsuleState(false), selectedId: selected, direction: "down" as const };
    const state = capsuleReducer(from, { type: "advance", carouselIds: ids });
    expect(state.selectedId).toBe(next);
    expect(state.direction).toBe("up");
  });

  it("keeps the slide direction on a plain selection and takes a step's", () => {
    const stepped = run([{ type: "select", taskId: "b", direction: "down" }]);
    expect([stepped.selectedId, stepped.direction]).toEqual(["b", "down"]);
    const chosen = capsuleReducer(stepped, { type: "select", taskId: "c" });
    expect([chosen.selectedId, chosen.direction]).toEqual(["c", "down"]);
  });

  it("plays the subtask panel's exit before closing it, and opens it again without one", () => {
    const closing = run([
      { type: "subtaskPanel", panel: "open" },
      { type: "subtaskPanel", panel: "closing" },
    ]);
    expect([closing.subtaskPanel, closing.subtaskClosing]).toEqual([true, true]);
    const closed = capsuleReducer(closing, { type: "subtaskPanel", panel: "closed" });
    expect([closed.subtaskPanel, closed.subtaskClosing]).toEqual([false, false]);
  });

  it("toggles the switch menu and an idle popover, and a toggle of another popover opens that one", () => {
    const menu = run([{ type: "switchMenu", open: "toggle" }]);
    expect(menu.switchMenu).toBe(true);
    expect(capsuleReducer(menu, { type: "switchMenu", open: "toggle" }).switchMenu).toBe(false);
    const pick = run([{ type: "idlePopover", popover: "pick", toggle: true }]);
    expect(pick.idlePopover).toBe("pick");
    expect(capsuleReducer(pick, { type: "idlePopover", popover: "capture", toggle: true }).idlePopover).toBe("capture");
    expect(capsuleReducer(pick, { type: "idlePopover", popover: "pick", toggle: true }).idlePopover).toBe("none");
    expect(capsuleReducer(pick, { type: "idlePopover", popover: "pick" }).idlePopover).toBe("pick");
  });

  it("gives back the same state when an action changes nothing, so the view does not draw again", () => {
    const state = initialCapsuleState(false);
    for (const action of [
      { type: "switchMenu", open: false },
      { type: "subtaskPanel", panel: "closed" },
      { type: "idlePopover", popover: "none" },
      { type: "captureText", text: "" },
      { type: "celebration", celebration: null },
      { type: "hintDismissed" },
      { type: "advance", carouselIds: [] },
    ] as CapsuleAction[]) {
      expect(capsuleReducer(state, action)).toBe(state);
    }
  });
});

describe("the task shown and the face", () => {
  const tasks = [
    testTask("a"),
    testTask("b", { focusStartedAt: "2025-03-07T09:00:00.000Z" }),
    testTask("c", { focusState: "needs_attention" }),
  ];

  it.each([
    ["b", "b"],
    [null, "c"],
    ["gone", "c"],
  ])("with %s selected shows %s", (selected, shown) => {
    expect(currentCapsuleTask(tasks, selected)?.id).toBe(shown);
  });

  it("falls back to a running task, then the first, then none", () => {
    expect(currentCapsuleTask(tasks.slice(0, 2), null)?.id).toBe("b");
    expect(currentCapsuleTask(tasks.slice(0, 1), null)?.id).toBe("a");
    expect(currentCapsuleTask([], null)).toBeNull();
  });

  const none = { collapsed: false, taskAlert: false, restReminder: false, celebrating: false, hasCurrentTask: false };
  it.each([
    [{ collapsed: true, celebrating: true, hasCurrentTask: true }, "edgeHandle"],
    [{ collapsed: true, taskAlert: true }, "taskAlert"],
    [{ collapsed: true, restReminder: true }, "rest"],
    [{ taskAlert: true, restReminder: true, celebrating: true }, "taskAlert"],
    [{ restReminder: true, celebrating: true }, "rest"],
    [{ celebrating: true, hasCurrentTask: true }, "celebration"],
    [{ hasCurrentTask: true }, "focused"],
    [{}, "idle"],
  ] as const)("shows for %j the %s face", (over, face) => {
    expect(capsuleFace({ ...none, ...over })).toBe(face);
  });
});
