import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { petFocusMilestone, petLine, petMood, petTimePhase } from "./petLogic";
import { PetAvatar } from "./PetAvatar";

const at = (hh: number, mm = 0) => new Date(2026, 2, 4, hh, mm);

describe("petMood", () => {
  it.each([
    ["late night beats all done", { isFocusing: false, allDoneToday: true, now: at(23, 30) }, "sleepy"],
    ["all done in the evening", { isFocusing: false, allDoneToday: true, now: at(21) }, "celebrating"],
    ["reminder beats a running task", { isFocusing: true, hasReminder: true, now: at(10) }, "reminder"],
    ["focusing at night stays focusing", { isFocusing: true, now: at(2) }, "focusing"],
    ["nothing going on", { isFocusing: false, now: at(10) }, "idle"],
  ] as const)("%s", (_name, input, mood) => {
    expect(petMood(input)).toBe(mood);
  });
});

describe("petTimePhase and milestones", () => {
  it.each([
    [5, "night"],
    [6, "morning"],
    [9, "day"],
    [12, "noon"],
    [14, "afternoon"],
    [18, "evening"],
    [22, "night"],
  ] as const)("%i:00 is %s", (hour, phase) => {
    expect(petTimePhase(at(hour))).toBe(phase);
  });

  it("uses the milestone lines while focusing whatever the counter", () => {
    for (const counter of [0, 1, 7]) {
      expect(petLine("cat", "focusing", "en", counter, { milestone: petFocusMilestone(2700) })).toBe(
        "45m+ steady focus! Keeping great pace",
      );
      expect(petLine("otter", "focusing", "zh-CN", counter, { milestone: petFocusMilestone(5400) })).toBe(
        "已深度专注 90 分钟+！超稳，记得喝口水",
      );
    }
  });

  it("alternates phase and idle lines, and only idle lines in the day phase", () => {
    const lines = [0, 1, 2, 3].map((n) => petLine("dewdrop", "idle", "en", n, { timePhase: "noon" }));
    expect(lines).toEqual([
      "Midday tea break—pace gently",
      "Taking it gently, right beside you",
      "Midday tea break—pace gently",
      "Taking it gently, right beside you",
    ]);
    const day = [0, 1, 2].map((n) => petLine("dewdrop", "idle", "en", n, { timePhase: "day" }));
    expect(day).toEqual([
      "Calm waters, ready when you are",
      "Taking it gently, right beside you",
      "Calm waters, ready when you are",
    ]);
  });
});

describe("PetAvatar", () => {
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("shows the petted lines in turn and calms down after 2 s", () => {
    vi.useFakeTimers();
    render(<PetAvatar variant="dewdrop" mood="idle" locale="zh-CN" showBubble timePhase="day" />);
    const pet = screen.getByRole("button");
    const seen: string[] = [];
    for (let i = 0; i < 3; i += 1) {
      fireEvent.click(pet);
      seen.push(screen.getByRole("status").textContent ?? "");
    }
    expect(seen).toEqual(["轻拍青屿，好运荡开来～", "继续加油，你做得很好", "嘿嘿，被摸头能量 +1"]);
    act(() => vi.advanceTimersByTime(2000));
    expect(screen.queryByRole("status")).toBeNull();
    expect(pet.getAttribute("title")).toMatch(/ · 点击撸一撸$/);
  });

  it("hides the time decoration while the host passes a reminder", () => {
    const { container, rerender } = render(<PetAvatar variant="cat" mood="idle" locale="en" timePhase="noon" />);
    expect(container.querySelector('[data-testid="pet-time-decoration"]')).not.toBeNull();
    rerender(<PetAvatar variant="cat" mood="reminder" locale="en" timePhase="noon" />);
    expect(container.querySelector('[data-testid="pet-time-decoration"]')).toBeNull();
  });
});
