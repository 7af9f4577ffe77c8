import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { useDelayedUnmount } from "./useDelayedUnmount";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe("useDelayedUnmount", () => {
  it("mounts at once, exits for the delay, and a reopen cancels the exit", () => {
    vi.useFakeTimers();
    const hook = renderHook(({ open }) => useDelayedUnmount(open, 165), { initialProps: { open: false } });
    expect(hook.result.current).toEqual({ mounted: false, exiting: false });
    hook.rerender({ open: true });
    expect(hook.result.current).toEqual({ mounted: true, exiting: false });
    hook.rerender({ open: false });
    expect(hook.result.current).toEqual({ mounted: true, exiting: true });
    act(() => vi.advanceTimersByTime(100));
    hook.rerender({ open: true });
    act(() => vi.advanceTimersByTime(200));
    expect(hook.result.current).toEqual({ mounted: true, exiting: false });
    hook.rerender({ open: false });
    act(() => vi.advanceTimersByTime(165));
    expect(hook.result.current).toEqual({ mounted: false, exiting: false });
  });

  it("unmounts at once under reduced motion or without a delay", () => {
    const reduced = renderHook(({ open }) => useDelayedUnmount(open, 0), { initialProps: { open: true } });
    reduced.rerender({ open: false });
    expect(reduced.result.current.mounted).toBe(false);

    vi.stubGlobal("matchMedia", (query: string) => ({ matches: query.includes("reduce") }));
    const motion = renderHook(({ open }) => useDelayedUnmount(open), { initialProps: { open: true } });
    motion.rerender({ open: false });
    expect(motion.result.current.mounted).toBe(false);
  });
});
