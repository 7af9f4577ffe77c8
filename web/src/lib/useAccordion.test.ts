import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ACCORDION_MS, useAccordion } from "./useAccordion";

afterEach(() => vi.useRealTimers());

describe("useAccordion", () => {
  it("draws the content a frame before it opens and keeps it while it closes", () => {
    vi.useFakeTimers();
    const { result, rerender } = renderHook(({ open }) => useAccordion(open), { initialProps: { open: false } });
    expect(result.current).toEqual({ mounted: false, expanded: false });
    rerender({ open: true });
    expect(result.current).toEqual({ mounted: true, expanded: false });
    act(() => vi.advanceTimersByTime(20));
    expect(result.current).toEqual({ mounted: true, expanded: true });
    rerender({ open: false });
    expect(result.current).toEqual({ mounted: true, expanded: false });
    act(() => vi.advanceTimersByTime(ACCORDION_MS));
    expect(result.current).toEqual({ mounted: false, expanded: false });
  });
});
