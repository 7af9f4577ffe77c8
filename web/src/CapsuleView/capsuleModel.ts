// The capsule's size table and the width model of its hover toolbar: text is measured without
// the DOM, and ten elements are given up in a fixed order until the toolbar fits the capsule.
// Also the first-use hint's storage key and the care lines of the edge peek.
import type { Locale } from "../lib/dates";
import { pageStorage } from "../lib/pageStorage";
import { pick } from "../lib/localeText";

export interface CapsuleSizeSpec {
  width: number;
  height: number;
  padding: number;
  titleFont: number;
  metaFont: number;
}

export const capsuleSizes: Record<"compact" | "standard" | "large", CapsuleSizeSpec> = {
  compact: { width: 240, height: 30, padding: 10, titleFont: 11, metaFont: 9.5 },
  standard: { width: 280, height: 34, padding: 12, titleFont: 12, metaFont: 10 },
  large: { width: 340, height: 40, padding: 14, titleFont: 13, metaFont: 10.5 },
};

export type CapsuleSizeKey = keyof typeof capsuleSizes;

/** The table's key for a `capsuleSize` setting; anything else is the standard size. */
export function capsuleSizeKey(size: string | null | undefined): CapsuleSizeKey {
  return size === "compact" || size === "large" ? size : "standard";
}

export function capsuleSizeSpec(size: string | null | undefined): CapsuleSizeSpec {
  return capsuleSizes[capsuleSizeKey(size)];
}

export const CAPSULE_FIRST_HINT_KEY = "orvane_capsule_first_hint_v1";

/** Whether the first-use hint is still to be shown; a storage that cannot be read counts as dismissed. */
export function capsuleHintPending(storage: Storage | undefined = pageStorage()): boolean {
  try {
    if (!storage) return false;
    return storage.getItem(CAPSULE_FIRST_HINT_KEY) !== "1";
  } catch {
    return false;
  }
}

export function dismissCapsuleHint(storage: Storage | undefined = pageStorage()): void {
  try {
    storage?.setItem(CAPSULE_FIRST_HINT_KEY, "1");
  } catch {
    // The hint stays hidden for this run either way.
  }
}

function isWideChar(code: number): boolean {
  return (code >= 0x3000 && code <= 0x9fff) || (code >= 0xf900 && code <= 0xfaff);
}

/** The width of a text in whole pixels at a font size, from per-character estimates. */
export function measureTextWidth(text: string, fontSizePx: number): number {
  let units = 0;
  for (const ch of text) {
    const code = ch.codePointAt(0) ?? 0;
    units += isWideChar(code) ? 10.5 : ch === " " ? 3.5 : 6.4;
  }
  // Rounded to a millionth first, so that float error does not push a whole width up a pixel.
  const width = Math.round(units * (fontSizePx / 10) * 1e6) / 1e6;
  return Math.ceil(width);
}

export function capsuleFocusStateLabel(
  focusState: string | null | undefined,
  locale: Locale | string,
  shortLabel: string,
  compact: boolean,
): string {
  if (focusState === "needs_attention") return pick(locale, "待确认", "Review");
  if (focusState === "waiting") return pick(locale, compact ? "等待" : "等待中", "Wait");
  return shortLabel;
}

export interface CapsuleWidthInput {
  capsuleSize: string;
  capsuleWidth: number;
  locale: Locale | string;
  durationText: string;
  hasCarousel: boolean;
  hasSubtasks: boolean;
  subtaskLabel: string;
  hasFocusState: boolean;
  focusState: string | null;
  focusStateShortLabel: string;
  hasSource: boolean;
  hasNoteUrl: boolean;
  isDocked: boolean;
  hasAiPulse: boolean;
}

export interface CapsuleToolbarSwitches {
  denseContainer: boolean;
  tightIcons: boolean;
  showAiBadge: boolean;
  showDurationPrefix: boolean;
  showSubtasksButton: boolean;
  showSubtaskCount: boolean;
  showFocusStateBadge: boolean;
  compactFocusStateLabel: boolean;
  showSourceButton: boolean;
  showNoteUrlButton: boolean;
}

export interface CapsuleToolbarPlan extends CapsuleToolbarSwitches {
  estimatedWidth: number;
  maxWidth: number;
}

/** The hover toolbar's width in pixels when laid out with these switches. */
export function capsuleToolbarWidth(input: CapsuleWidthInput, s: CapsuleToolbarSwitches): number {
  const compact = capsuleSizeKey(input.capsuleSize) === "compact";
  const text = compact ? 9.5 : 10;
  const padding = s.denseContainer ? 12 : 16;
  const gap = s.denseContainer ? 2 : 4;
  const icon = s.tightIcons ? 16 : 20;
  const completeButton = s.tightIcons ? 18 : 22;
  const prefix = pick(input.locale, "今日", "Today");

  const elements: number[] = [];
  if (s.showAiBadge) elements.push(24 + measureTextWidth("AI", 9.5));
  elements.push(
    22 + (s.showDurationPrefix ? measureTextWidth(prefix, text) + 4 : 0) + measureTextWidth(input.durationText, text),
  );
  if (input.hasCarousel) elements.push(34);
  elements.push(icon, completeButton);
  if (s.showSubtasksButton) elements.push(s.showSubtaskCount ? 26 + measureTextWidth(input.subtaskLabel, 10) : icon);
  if (s.showFocusStateBadge) {
    const label = capsuleFocusStateLabel(
      input.focusState,
      input.locale,
      input.focusStateShortLabel,
      s.compactFocusStateLabel,
    );
    elements.push((compact || s.denseContainer ? 8 : 12) + measureTextWidth(label, 9.5));
  }
  if (s.showSourceButton) elements.push(icon);
  if (s.showNoteUrlButton) elements.push(icon);
  if (input.isDocked) elements.push(icon);
  elements.push(icon, icon);

  return padding + elements.reduce((sum, w) => sum + w, 0) + (elements.length - 1) * gap;
}

/** Which toolbar elements fit the capsule, giving them up in a fixed order. */
export function estimateCapsuleWidth(input: CapsuleWidthInput): CapsuleToolbarPlan {
  const size = capsuleSizeKey(input.capsuleSize);
  const compact = size === "compact";
  const large = size === "large";
  const maxWidth = Math.max(180, input.capsuleWidth - 6);
  const s: CapsuleToolbarSwitches = {
    denseContainer: !large,
    tightIcons: compact,
    showAiBadge: large && input.hasAiPulse,
    showDurationPrefix: large,
    showSubtasksButton: input.hasSubtasks && (!compact || input.hasCarousel),
    showSubtaskCount: large && input.hasSubtasks,
    showFocusStateBadge: input.hasFocusState,
    compactFocusStateLabel: !large,
    showSourceButton: input.hasSource,
    showNoteUrlButton: input.hasNoteUrl && !(compact && input.hasCarousel),
  };
  // Each step changes one switch; it is taken only while the toolbar is still too wide.
  const steps: [keyof CapsuleToolbarSwitches, boolean, boolean?][] = [
    ["showAiBadge", false],
    ["showSubtaskCount", false],
    ["showDurationPrefix", false],
    ["denseContainer", true],
    ["compactFocusStateLabel", true],
    ["tightIcons", true],
    ["showNoteUrlButton", false],
    ["showSubtasksButton", false, !input.hasCarousel],
    ["showSourceButton", false],
    ["showFocusStateBadge", false],
  ];
  let estimate = capsuleToolbarWidth(input, s);
  for (const [key, value, allowed = true] of steps) {
    if (estimate <= maxWidth) break;
    if (!allowed || s[key] === value) continue;
    s[key] = value;
    estimate = capsuleToolbarWidth(input, s);
  }
  return { ...s, estimatedWidth: estimate, maxWidth };
}

/** The line the capsule shows when it peeks out of the screen edge. */
export function capsuleCareLine(focusedSec: number, locale: Locale | string, now: Date = new Date()): string {
  const hour = now.getHours();
  if (hour >= 22 || hour < 5) return pick(locale, "夜深啦，注意护眼早点休息哦", "Getting late — rest your eyes soon");
  if (focusedSec >= 5400) return pick(locale, "专注好久啦，起来伸个懒腰喝口水～", "Great streak — stretch & hydrate!");
  if (focusedSec >= 2100) return pick(locale, "专注一阵啦，放松下肩膀慢慢来", "Nice flow — relax your shoulders");
  const line = Math.floor(now.getMinutes() / 5) % 2;
  if (line === 0) return pick(locale, "探个头看看你，我在旁边陪着呢", "Just peeking in — pacing right beside you");
  return pick(locale, "喝口水润润喉，按自己的节奏来", "Take a sip of water, steady pace");
}
