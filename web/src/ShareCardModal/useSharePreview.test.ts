import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ShareCardData } from "../TrajectoryView/trajectoryFigures";
import { previewScale, useSharePreview } from "./useSharePreview";

const data = {
  rangeDays: 7,
  locale: "en",
  logicalToday: "2025-03-07",
  buckets: [],
  highlights: [],
} as unknown as ShareCardData;
const options = { layoutId: "mobile", themeId: "morning-dew", privateMode: false };

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the share preview", () => {
  it.each([
    ["mobile", 1, 272 / 900],
    ["mobile", 2, 544 / 900],
    ["mobile", 4, 1],
    ["desktop", 1, 440 / 1600],
    ["desktop", 1.5, 660 / 1600],
    ["unknown layout", 1, 272 / 900],
  ])("draws the %s poster at the size it is shown for a pixel ratio of %s", (layout, ratio, scale) => {
    expect(previewScale(layout, ratio)).toBeCloseTo(scale, 6);
  });

  it("draws once, after the dialog's first frame, at the preview's size", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "requestAnimationFrame", "cancelAnimationFrame"] });
    const sizes: string[] = [];
    vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
    vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockImplementation(function (this: HTMLCanvasElement) {
      sizes.push(`${this.width}x${this.height}`);
      return "data:image/png;base64,iVBO";
    });
    const { result } = renderHook(() => useSharePreview(data, options));
    await act(async () => {});
    // Nothing is drawn before the page has shown the dialog.
    expect(sizes).toEqual([]);
    await act(async () => vi.advanceTimersByTime(50));
    expect(result.current).toBe("data:image/png;base64,iVBO");
    expect(sizes).toEqual(["272x363"]);
    await act(async () => vi.advanceTimersByTime(1000));
    expect(sizes).toHaveLength(1);
  });
});
