import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { testTask } from "../testing/tasks";
import { relayCandidate } from "./useFocusHandlers";
import { useRelayOffer } from "./useRelayOffer";

afterEach(() => vi.useRealTimers());

describe("relay candidate", () => {
  const only = testTask("f", { isFocused: true });
  const w1 = testTask("w1");
  const w2 = testTask("w2");

  it.each([
    ["the first waiting task when the only focused one is completed", only, [only, w1, w2], "w1"],
    ["the list order, focused tasks skipped", only, [w2, only, w1], "w2"],
    ["nothing while another task stays focused", only, [only, testTask("g", { isFocused: true }), w1], null],
    ["nothing when nobody waits", only, [only], null],
    ["nothing for an unfocused task", w1, [only, w1, w2], null],
    ["nothing when reopening", testTask("c", { status: "completed", isFocused: true }), [w1], null],
  ])("%s", (_name, task, pending, expected) => {
    expect(relayCandidate(task, pending)?.id ?? null).toBe(expected);
  });
});

describe("relay offer", () => {
  it("goes 6.2 s after it shows unless the pointer rests on it; leaving waits 6.2 s again", () => {
    vi.useFakeTimers();
    const { result } = renderHook(() => useRelayOffer());
    act(() => result.current.offer("w1"));
    act(() => vi.advanceTimersByTime(6199));
    expect(result.current.offerId).toBe("w1");
    act(() => result.current.setHovered(true));
    act(() => vi.advanceTimersByTime(20_000));
    expect(result.current.offerId).toBe("w1");
    act(() => result.current.setHovered(false));
    act(() => vi.advanceTimersByTime(6199));
    expect(result.current.offerId).toBe("w1");
    act(() => vi.advanceTimersByTime(1));
    expect(result.current.offerId).toBeNull();
  });
});
