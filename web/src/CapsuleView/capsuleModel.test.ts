import { describe, expect, it } from "vitest";
import {
  CAPSULE_FIRST_HINT_KEY,
  capsuleCareLine,
  capsuleHintPending,
  capsuleSizeSpec,
  estimateCapsuleWidth,
  measureTextWidth,
  type CapsuleWidthInput,
} from "./capsuleModel";

function input(over: Partial<CapsuleWidthInput>): CapsuleWidthInput {
  return {
    capsuleSize: "standard",
    capsuleWidth: 280,
    locale: "zh-CN",
    durationText: "25m",
    hasCarousel: false,
    hasSubtasks: false,
    subtaskLabel: "0/0",
    hasFocusState: false,
    focusState: null,
    focusStateShortLabel: "专注",
    hasSource: false,
    hasNoteUrl: false,
    isDocked: false,
    hasAiPulse: false,
    ...over,
  };
}

describe("measureTextWidth", () => {
  it.each([
    ["25m", 10, 20],
    ["等待", 9.5, 20],
    ["AI", 9.5, 13],
    // Five Latin letters at 10 px are exactly 32 and must not round up to 33.
    ["Today", 10, 32],
    ["1h 5m", 9.5, 28],
    ["", 10, 0],
    ["豈", 10, 11],
    ["😀", 10, 7],
  ])("%j at %d px is %d", (text, size, width) => {
    expect(measureTextWidth(text, size)).toBe(width);
  });
});

describe("capsule sizes", () => {
  it.each([
    ["compact", 240, 30],
    ["standard", 280, 34],
    ["large", 340, 40],
    ["huge", 280, 34],
    [undefined, 280, 34],
  ])("%s is %d × %d", (size, width, height) => {
    expect(capsuleSizeSpec(size)).toMatchObject({ width, height });
  });
});

describe("estimateCapsuleWidth", () => {
  it("fits a plain standard toolbar without dropping anything", () => {
    const plan = estimateCapsuleWidth(input({}));
    expect(plan).toMatchObject({ estimatedWidth: 144, maxWidth: 274, denseContainer: true, tightIcons: false });
    expect(plan.showDurationPrefix).toBe(false);
  });

  it("gives up the source button and the badge of a crowded compact capsule, keeping the subtasks for the carousel", () => {
    const base = input({
      capsuleSize: "compact",
      capsuleWidth: 240,
      durationText: "1h 5m",
      hasCarousel: true,
      hasSubtasks: true,
      subtaskLabel: "1/3",
      hasFocusState: true,
      focusState: "waiting",
      hasSource: true,
      hasNoteUrl: true,
      isDocked: true,
    });
    const plan = estimateCapsuleWidth(base);
    expect(plan).toMatchObject({
      maxWidth: 234,
      estimatedWidth: 208,
      showNoteUrlButton: false,
      showSourceButton: false,
      showFocusStateBadge: false,
      showSubtasksButton: true,
    });
    // Without a carousel the subtasks button is given up before the source button.
    const single = estimateCapsuleWidth({ ...base, hasCarousel: false, durationText: "10h 55m" });
    expect(single.showSubtasksButton).toBe(false);
  });

  it("shrinks a crowded large toolbar step by step until it fits", () => {
    const plan = estimateCapsuleWidth(
      input({
        capsuleSize: "large",
        capsuleWidth: 340,
        locale: "en",
        durationText: "2h 15m",
        hasCarousel: true,
        hasSubtasks: true,
        subtaskLabel: "2/5",
        hasFocusState: true,
        focusState: "needs_attention",
        focusStateShortLabel: "Focus",
        hasSource: true,
        hasNoteUrl: true,
        isDocked: true,
        hasAiPulse: true,
      }),
    );
    expect(plan).toMatchObject({
      estimatedWidth: 331,
      maxWidth: 334,
      showAiBadge: false,
      showSubtaskCount: false,
      showDurationPrefix: false,
      denseContainer: true,
      // Everything after the fourth step is kept.
      compactFocusStateLabel: false,
      tightIcons: false,
      showNoteUrlButton: true,
      showSourceButton: true,
      showFocusStateBadge: true,
      showSubtasksButton: true,
    });
  });
});

describe("capsuleCareLine", () => {
  const at = (h: number, m: number) => new Date(2026, 0, 5, h, m);
  it.each([
    [at(22, 0), 0, "zh-CN", "夜深啦，注意护眼早点休息哦"],
    [at(4, 59), 9000, "en", "Getting late — rest your eyes soon"],
    [at(5, 0), 5400, "en", "Great streak — stretch & hydrate!"],
    [at(14, 0), 2100, "zh-CN", "专注一阵啦，放松下肩膀慢慢来"],
    [at(13, 7), 600, "en", "Take a sip of water, steady pace"],
    [at(13, 12), 600, "zh-CN", "探个头看看你，我在旁边陪着呢"],
  ])("at %s with %d s (%s)", (now, sec, locale, line) => {
    expect(capsuleCareLine(sec, locale, now)).toBe(line);
  });
});

describe("first-use hint", () => {
  it("is pending until the key reads 1, and hidden when storage cannot be read", () => {
    const store = new Map<string, string>();
    const storage = {
      getItem: (k: string) => store.get(k) ?? null,
      setItem: (k: string, v: string) => void store.set(k, v),
    } as unknown as Storage;
    expect(capsuleHintPending(storage)).toBe(true);
    store.set(CAPSULE_FIRST_HINT_KEY, "yes");
    expect(capsuleHintPending(storage)).toBe(true);
    store.set(CAPSULE_FIRST_HINT_KEY, "1");
    expect(capsuleHintPending(storage)).toBe(false);
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
    } as unknown as Storage;
    expect(capsuleHintPending(broken)).toBe(false);
  });
});
