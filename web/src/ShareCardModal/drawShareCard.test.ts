import { describe, expect, it } from "vitest";
import type { ShareCardData } from "../TrajectoryView/trajectoryFigures";
import { clearOf, drawShareCard } from "./drawShareCard";

// A context that records the texts drawn and measures every character as 10 pixels.
function recordingContext() {
  const texts: string[] = [];
  const gradient = { addColorStop: () => {} };
  const ctx = new Proxy(
    {
      fillText: (text: string) => texts.push(text),
      measureText: (text: string) => ({ width: Array.from(text).length * 10 }),
      createLinearGradient: () => gradient,
      createRadialGradient: () => gradient,
    } as Record<string, unknown>,
    {
      get: (target, key) => (key in target ? target[key as string] : () => {}),
      set: (target, key, value) => {
        target[key as string] = value;
        return true;
      },
    },
  );
  return { ctx: ctx as unknown as CanvasRenderingContext2D, texts };
}

const highlight = (i: number) => ({ title: `Task ${i}`, dateLabel: "Today 10:00", focusedSec: i * 60, priority: "P2" });
const bucket = (i: number) => ({
  dateStr: `2025-02-${String(6 + i).padStart(2, "0")}`,
  shortLabel: `2/${6 + i}`,
  weekdayLabel: "Mon",
  completedCount: 0,
  focusedSec: 0,
  intensity: i % 3 === 0 ? 0 : 0.5,
});

function data(over: Partial<ShareCardData> = {}): ShareCardData {
  return {
    rangeDays: 7,
    logicalToday: "2025-03-07",
    locale: "en",
    totalFocusedSec: 7200,
    totalCompleted: 6,
    totalSubtasksDone: 0,
    highPriorityDone: 0,
    activeDays: 3,
    streakDays: 3,
    peakWindowLabel: null,
    peakWindowRange: null,
    echoInsight: "",
    buckets: Array.from({ length: 7 }, (_, i) => bucket(i)),
    highlights: Array.from({ length: 6 }, (_, i) => highlight(i)),
    ...over,
  };
}

describe("drawShareCard", () => {
  it.each([
    { layoutId: "mobile", rangeDays: 7 },
    { layoutId: "mobile", rangeDays: 30 },
    { layoutId: "desktop", rangeDays: 7 },
    { layoutId: "desktop", rangeDays: 30 },
  ])(
    "draws the $layoutId layout for $rangeDays days with its figures and the highlights that fit",
    ({ layoutId, rangeDays }) => {
      const { ctx, texts } = recordingContext();
      const buckets = Array.from({ length: rangeDays }, (_, i) => bucket(i));
      drawShareCard(ctx, data({ rangeDays, buckets }), { layoutId, themeId: "misty-forest", privateMode: false });
      expect(texts).toContain("ISLET ECHO  ·  青屿回声");
      expect(texts).toContain(`Last ${rangeDays}d · 2025.03.07`);
      expect(texts).toContain("2h");
      expect(texts).toContain("3d flow");
      expect(texts.filter((t) => t.startsWith("Task ")).length).toBeGreaterThanOrEqual(2);
      expect(texts).toContain("青屿待办 · Velloran");
    },
  );

  it("draws no task title in private mode, only the private message", () => {
    const { ctx, texts } = recordingContext();
    drawShareCard(ctx, data({ locale: "zh-CN" }), { layoutId: "mobile", themeId: "warm-paper", privateMode: true });
    expect(texts.some((t) => t.startsWith("Task "))).toBe(false);
    expect(texts).toContain("专注留白 · 隐私模式");
    expect(texts.join("")).toContain("已隐去具体工作事项标题");
    expect(texts).toContain("连 3 天");
  });
});

describe("clearOf", () => {
  it.each([
    { color: "rgba(134, 206, 198, 0.24)", clear: "rgba(134, 206, 198, 0)" },
    { color: "#1B6E75", clear: "rgba(27, 110, 117, 0)" },
    { color: "teal", clear: "rgba(0, 0, 0, 0)" },
  ])("$color fades to $clear", ({ color, clear }) => {
    expect(clearOf(color)).toBe(clear);
  });
});
