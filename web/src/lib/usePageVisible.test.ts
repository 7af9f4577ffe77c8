import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useLiveClock } from "../AppRoot/useLiveClock";
import { testSnapshot } from "../testing/snapshots";
import { testTask } from "../testing/tasks";
import { MINUTE_MS, useMinuteClock } from "./useMinuteClock";
import { usePageVisible } from "./usePageVisible";

let visibility: DocumentVisibilityState = "visible";

const setVisibility = (next: DocumentVisibilityState) =>
  act(() => {
    visibility = next;
    document.dispatchEvent(new Event("visibilitychange"));
  });

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(new Date("2026-03-02T09:00:30"));
  visibility = "visible";
  Object.defineProperty(document, "visibilityState", { configurable: true, get: () => visibility });
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("usePageVisible", () => {
  it("follows the window being hidden and shown", () => {
    const hook = renderHook(() => usePageVisible());
    expect(hook.result.current).toBe(true);
    setVisibility("hidden");
    expect(hook.result.current).toBe(false);
    setVisibility("visible");
    expect(hook.result.current).toBe(true);
  });
});

describe("the clocks of a hidden window", () => {
  it("the minute clock sleeps while hidden and shows the current minute as soon as the window is shown", () => {
    let renders = 0;
    const hook = renderHook(() => {
      renders += 1;
      return useMinuteClock(true);
    });
    act(() => vi.advanceTimersByTime(MINUTE_MS));
    expect(hook.result.current.getMinutes()).toBe(1);

    setVisibility("hidden");
    const rendersWhenHidden = renders;
    act(() => vi.advanceTimersByTime(30 * MINUTE_MS));
    expect(renders).toBe(rendersWhenHidden);
    expect(vi.getTimerCount()).toBe(0);

    setVisibility("visible");
    expect(hook.result.current.getMinutes()).toBe(31);
    act(() => vi.advanceTimersByTime(MINUTE_MS));
    expect(hook.result.current.getMinutes()).toBe(32);
  });

  it("the focus total's clock sleeps while hidden and catches up on showing, so no focus second is lost", () => {
    const started = new Date("2026-03-02T08:30:00").toISOString();
    const snapshot = testSnapshot({
      todayTasks: [testTask("a", { isFocused: true, focusStartedAt: started, actualSec: 600 })],
    });
    let renders = 0;
    const hook = renderHook(() => {
      renders += 1;
      return useLiveClock(snapshot);
    });
    setVisibility("hidden");
    const rendersWhenHidden = renders;
    act(() => vi.advanceTimersByTime(45 * 60_000));
    expect(renders).toBe(rendersWhenHidden);

    setVisibility("visible");
    expect(hook.result.current.getTime()).toBe(Date.now());
    expect(hook.result.current.toISOString()).toBe(new Date("2026-03-02T09:45:30").toISOString());
    act(() => vi.advanceTimersByTime(60_000));
    expect(hook.result.current.getTime()).toBe(Date.now());
  });
});
