import { afterEach, describe, expect, it } from "vitest";
import { cleanup, render } from "@testing-library/react";
import { testTask } from "../testing/tasks";
import type { Subtask } from "../records";
import {
  AppLogo,
  FocusStateIndicator,
  formatDuration,
  nextFocusState,
  priorityBarColor,
  priorityChipClassName,
  priorityColor,
  progressRatio,
  SparkBurst,
  SproutIcon,
  TaskProgressRail,
} from ".";

afterEach(cleanup);

const NOW = new Date("2025-03-07T10:00:00.000Z");
const steps = (done: number, total: number): Subtask[] =>
  Array.from({ length: total }, (_, i) => ({
    id: `s${i}`,
    taskId: "t",
    title: `step ${i}`,
    completed: i < done,
    sortOrder: i,
    createdAt: "2025-03-07T08:00:00.000Z",
  }));

describe("formatDuration", () => {
  it.each([
    [0, "0m"],
    [-120, "0m"],
    [29, "0m"],
    [30, "1m"],
    [89, "1m"],
    [2_700, "45m"],
    [3_570, "1h"],
    [3_600, "1h"],
    [3_900, "1h 5m"],
    [7_200, "2h"],
    [90_000, "25h"],
  ])("%i s is %s", (seconds, text) => {
    expect(formatDuration(seconds)).toBe(text);
    expect(formatDuration(seconds, "en")).toBe(text);
  });
});

describe("priority and state tables", () => {
  it.each([
    ["P0", "rose", "ov-bg-rose-soft ov-border-rose ov-text-rose", "var(--ov-rose)"],
    ["P1", "amber", "ov-bg-amber-soft ov-border-amber ov-text-amber", "var(--ov-amber)"],
    ["P2", "accent", "ov-bg-accent-soft ov-border-accent ov-text-accent", "var(--ov-accent)"],
    ["P3", "emerald", "ov-bg-subtle ov-border-strong ov-text-2", "var(--ov-border-strong)"],
    ["P9", "emerald", "ov-bg-subtle ov-border-strong ov-text-2", "var(--ov-border-strong)"],
    ["constructor", "emerald", "ov-bg-subtle ov-border-strong ov-text-2", "var(--ov-border-strong)"],
  ])("%s", (priority, hue, chip, bar) => {
    expect(priorityColor(priority)).toEqual({
      color: `var(--ov-${hue})`,
      soft: `var(--ov-${hue}-soft)`,
      border: `var(--ov-${hue}-border)`,
    });
    expect(priorityChipClassName(priority)).toBe(chip);
    expect(priorityBarColor(priority)).toBe(bar);
  });

  it.each([
    ["needs_attention", "focusing"],
    ["waiting", "needs_attention"],
    ["focusing", "waiting"],
    [null, "waiting"],
    ["bogus", "waiting"],
  ])("the badge after %s sends %s", (state, next) => {
    expect(nextFocusState(state)).toBe(next);
  });
});

describe("progress rail", () => {
  it.each([
    ["2 of 4 steps done, whatever the estimate", { subtasks: steps(2, 4), estimatedMin: 5, actualSec: 9_000 }, 0.5],
    ["30 min estimate and 45 min focused", { estimatedMin: 30, actualSec: 2_700 }, 1],
    [
      "a running timer adds to the booked time",
      { estimatedMin: 60, actualSec: 600, isFocused: true, focusStartedAt: "2025-03-07T09:50:00.000Z" },
      1 / 3,
    ],
    ["no steps, no estimate", { isFocused: true, focusStartedAt: "2025-03-07T09:50:00.000Z" }, null],
    ["estimate 0", { estimatedMin: 0, actualSec: 60 }, null],
  ])("%s", (_name, fields, expected) => {
    const ratio = progressRatio(testTask("t", fields), NOW);
    if (expected === null) expect(ratio).toBeNull();
    else expect(ratio).toBeCloseTo(expected, 6);
  });

  it("draws a bar, a shimmer or nothing", () => {
    const running = { isFocused: true, focusStartedAt: new Date().toISOString() };
    const half = render(<TaskProgressRail task={testTask("a", { ...running, subtasks: steps(2, 4) })} isUrgent />);
    const fill = half.container.querySelector<HTMLElement>(".ov-progress-rail-fill");
    expect(fill?.style.width).toBe("50%");
    expect(fill?.style.background).toBe("var(--ov-rose)");
    cleanup();

    const shimmer = render(<TaskProgressRail task={testTask("b", running)} isUrgent={false} accentColor="#123456" />);
    const bar = shimmer.container.querySelector<HTMLElement>(".ov-ambient-shimmer");
    expect(bar?.style.getPropertyValue("--ov-shimmer-color")).toBe("#123456");
    cleanup();

    const suppressed = render(
      <TaskProgressRail task={testTask("c", running)} isUrgent={false} suppressAmbientShimmer />,
    );
    expect(suppressed.container.innerHTML).toBe("");
    cleanup();

    const paused = render(<TaskProgressRail task={testTask("d", { isFocused: true })} isUrgent={false} />);
    expect(paused.container.innerHTML).toBe("");
  });
});

describe("FocusStateIndicator", () => {
  it.each([
    ["needs_attention", true, "needs_attention", ".ov-emerald-ripple"],
    ["waiting", false, "waiting", ".ov-spin-slow"],
    ["focusing", true, "running", ".ov-eq-3"],
    ["focusing", false, "paused", ".ov-focus-indicator-still"],
    [null, true, "running", ".ov-eq-1"],
  ])("%s, running %s, draws %s", (state, running, drawn, part) => {
    const { container } = render(<FocusStateIndicator focusState={state} isRunning={running} />);
    const box = container.querySelector<HTMLElement>(".ov-focus-indicator");
    expect(box?.dataset.state).toBe(drawn);
    expect(box?.style.width).toBe("14px");
    expect(container.querySelector(part)).not.toBeNull();
  });

  it("colours the equaliser with the given accent and grows to 16 px", () => {
    const { container } = render(
      <FocusStateIndicator focusState="focusing" isRunning size="md" accentColor="#ff0000" />,
    );
    const box = container.querySelector<HTMLElement>(".ov-focus-indicator");
    expect(box?.style.getPropertyValue("--ov-eq-color")).toBe("#ff0000");
    expect(box?.style.width).toBe("16px");
    expect(container.querySelectorAll(".ov-eq-bar")).toHaveLength(3);
  });
});

describe("drawings", () => {
  it("fans six spark dots out at 60 degree steps only while active", () => {
    const { container, rerender } = render(<SparkBurst active />);
    const dots = [...container.querySelectorAll<HTMLElement>(".ov-spark-dot")];
    expect(dots.map((d) => d.style.getPropertyValue("--spark-angle"))).toEqual([
      "0deg",
      "60deg",
      "120deg",
      "180deg",
      "240deg",
      "300deg",
    ]);
    rerender(<SparkBurst active={false} />);
    expect(container.innerHTML).toBe("");
  });

  it("gives every drawing its own gradient ids", () => {
    const { container } = render(
      <>
        <AppLogo />
        <AppLogo size={28} />
        <SproutIcon />
        <SproutIcon />
      </>,
    );
    const ids = [...container.querySelectorAll("linearGradient")].map((g) => g.id);
    expect(new Set(ids).size).toBe(ids.length);
    for (const use of container.querySelectorAll("[fill^='url(#']")) {
      const id = use.getAttribute("fill")!.slice(5, -1);
      expect(ids).toContain(id);
    }
  });
});
