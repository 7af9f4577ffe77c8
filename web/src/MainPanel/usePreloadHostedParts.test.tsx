import { cleanup, render, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { allHostedLoaders } from "./hostedParts";
import { usePreloadHostedParts } from "./usePreloadHostedParts";

// Each hosted part notes when it is fetched; the poster's font warm-up notes when it runs.
const asked = vi.hoisted(() => new Set<string>());
vi.mock("../QuickCaptureModal/QuickCaptureModal", () => (asked.add("capture"), { default: () => null }));
vi.mock("../SettingsDrawer/SettingsDrawer", () => (asked.add("settings"), { default: () => null }));
vi.mock("../QuickGuideModal/QuickGuideModal", () => (asked.add("guide"), { default: () => null }));
vi.mock("../ExitRitualModal/ExitRitualModal", () => (asked.add("wrap-up"), { default: () => null }));
vi.mock("../CalendarView/CalendarView", () => (asked.add("calendar"), { default: () => null }));
vi.mock("../TrajectoryView/TrajectoryView", () => (asked.add("journey"), { default: () => null }));
vi.mock("../ShareCardModal/drawShareCard", () => ({ warmPosterFonts: () => asked.add("poster fonts") }));

function Panel() {
  usePreloadHostedParts(allHostedLoaders);
  return null;
}

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("the idle preload", () => {
  it("fetches every hosted part and warms the share poster's fonts once the page is idle", async () => {
    let idle: (() => void) | null = null;
    vi.stubGlobal("requestIdleCallback", (callback: () => void) => ((idle = callback), 1));
    vi.stubGlobal("cancelIdleCallback", () => {});
    render(<Panel />);
    expect(asked.size).toBe(0);
    idle!();
    await waitFor(() =>
      expect([...asked].sort()).toEqual(
        ["calendar", "capture", "guide", "journey", "poster fonts", "settings", "wrap-up"].sort(),
      ),
    );
  });
});
