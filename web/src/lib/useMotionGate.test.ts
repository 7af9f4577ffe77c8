import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type FakeShell } from "../testing/fakeShell";
import { PREVIEW_UPDATED_EVENT } from "./previewStore";
import { RECENT_CHANGE_MS, USER_AWAY_EVENT, motionState, wakeMotion, type MotionInputs } from "./motionGate";
import { useMotionGate } from "./useMotionGate";

const motion = () => document.documentElement.dataset.motion;

let visibility: DocumentVisibilityState = "visible";
let shell: FakeShell | null = null;

beforeEach(() => {
  vi.useFakeTimers();
  visibility = "visible";
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => visibility });
  vi.spyOn(document, "hasFocus").mockReturnValue(false);
});

afterEach(() => {
  cleanup();
  shell?.remove();
  shell = null;
  vi.useRealTimers();
  vi.restoreAllMocks();
});

/** Mounts the gate and lets the moment after its first showing pass. */
async function mountAtRest() {
  const hook = renderHook(() => useMotionGate());
  // The listeners of the native events register asynchronously.
  await act(async () => {});
  expect(motion()).toBe("live");
  act(() => vi.advanceTimersByTime(RECENT_CHANGE_MS));
  expect(motion()).toBe("rest");
  return hook;
}

const pointer = (type: "mouseover" | "mouseout", relatedTarget: EventTarget | null = null) =>
  act(() => {
    document.body.dispatchEvent(new MouseEvent(type, { bubbles: true, relatedTarget }));
  });

describe("motionState", () => {
  const still: MotionInputs = { pointerOver: false, focused: false, recentChange: false, away: false, hidden: false };
  it.each([
    [{}, "rest"],
    [{ pointerOver: true }, "live"],
    [{ focused: true }, "live"],
    [{ recentChange: true }, "live"],
    [{ pointerOver: true, focused: true, recentChange: true, away: true }, "off"],
    [{ pointerOver: true, hidden: true }, "off"],
  ] as const)("%o is %s", (inputs, expected) => {
    expect(motionState({ ...still, ...inputs })).toBe(expected);
  });
});

describe("useMotionGate", () => {
  it("moves while the pointer is over the window and holds still once it left the window", async () => {
    await mountAtRest();
    pointer("mouseover");
    expect(motion()).toBe("live");
    // From one element to another inside the window: still over it.
    pointer("mouseout", document.body);
    expect(motion()).toBe("live");
    act(() => vi.advanceTimersByTime(RECENT_CHANGE_MS * 5));
    expect(motion()).toBe("live");
    pointer("mouseout");
    expect(motion()).toBe("rest");
  });

  it("moves while the window has the focus", async () => {
    await mountAtRest();
    act(() => void window.dispatchEvent(new Event("focus")));
    expect(motion()).toBe("live");
    act(() => void window.dispatchEvent(new Event("blur")));
    expect(motion()).toBe("rest");
  });

  it("starts still when the page is hidden and moves for a while once it is shown", async () => {
    visibility = "hidden";
    renderHook(() => useMotionGate());
    expect(motion()).toBe("off");
    visibility = "visible";
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    expect(motion()).toBe("live");
    act(() => vi.advanceTimersByTime(RECENT_CHANGE_MS - 1));
    expect(motion()).toBe("live");
    act(() => vi.advanceTimersByTime(1));
    expect(motion()).toBe("rest");
    visibility = "hidden";
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    expect(motion()).toBe("off");
  });

  it("moves for a while after a change, counted from the latest one", async () => {
    await mountAtRest();
    act(() => wakeMotion());
    expect(motion()).toBe("live");
    act(() => vi.advanceTimersByTime(RECENT_CHANGE_MS / 2));
    act(() => void window.dispatchEvent(new Event(PREVIEW_UPDATED_EVENT)));
    act(() => vi.advanceTimersByTime(RECENT_CHANGE_MS / 2));
    expect(motion()).toBe("live");
    act(() => vi.advanceTimersByTime(RECENT_CHANGE_MS / 2));
    expect(motion()).toBe("rest");
  });

  it("follows the native side: changes wake the page, the user away stills it whatever else holds", async () => {
    shell = installFakeShell();
    await mountAtRest();
    expect(shell.listened()).toEqual(expect.arrayContaining(["tasks-updated", "ai-activity", USER_AWAY_EVENT]));

    act(() => shell?.dispatch("tasks-updated", null));
    expect(motion()).toBe("live");
    act(() => vi.advanceTimersByTime(RECENT_CHANGE_MS));
    expect(motion()).toBe("rest");

    pointer("mouseover");
    act(() => void window.dispatchEvent(new Event("focus")));
    act(() => shell?.dispatch(USER_AWAY_EVENT, true));
    expect(motion()).toBe("off");
    act(() => shell?.dispatch("ai-activity", { title: "agent" }));
    expect(motion()).toBe("off");

    act(() => shell?.dispatch(USER_AWAY_EVENT, false));
    expect(motion()).toBe("live");
    pointer("mouseout");
    act(() => void window.dispatchEvent(new Event("blur")));
    expect(motion()).toBe("live");
    act(() => vi.advanceTimersByTime(RECENT_CHANGE_MS));
    expect(motion()).toBe("rest");
  });

  it("leaves the root as it found it when the page goes", async () => {
    const { unmount } = await mountAtRest();
    unmount();
    expect(motion()).toBeUndefined();
    pointer("mouseover");
    act(() => wakeMotion());
    expect(motion()).toBeUndefined();
  });
});
