// The room the capsule asks the native side for above and below its pill, from what is open.
import { measureTextWidth } from "./capsuleModel";

export interface CapsuleLayoutInput {
  peeking: boolean;
  /** A task alert or a rest reminder shows in place of the pill. */
  alertShown: boolean;
  /** The height of the task alert's whole text shown below it while hovered, or 0. */
  alertDetail?: number;
  /** The pill height of the capsule's size, the height the window has without extras. */
  pillHeight: number;
  hovered: boolean;
  celebrating: boolean;
  hasCurrentTask: boolean;
  idlePopover: "none" | "pick" | "capture";
  pendingCount: number;
  switchMenuOpen: boolean;
  switchListLength: number;
  focusListShown: boolean;
  carouselCount: number;
  subtaskPanelOpen: boolean;
  subtaskCount: number;
  subtasksDone: number;
  hintShown: boolean;
}

export interface CapsuleLayoutRequest {
  topExtra: number;
  bottomExtra: number;
}

function bottomRoom(i: CapsuleLayoutInput): number {
  if (!i.hasCurrentTask && i.idlePopover === "pick") return Math.min(Math.max(i.pendingCount, 1), 5) * 32 + 76;
  if (!i.hasCurrentTask && i.idlePopover === "capture") return 108;
  if (i.switchMenuOpen) {
    const steps = Math.min(i.subtaskCount, 3);
    const rows = Math.max(1, Math.min(i.switchListLength, 5));
    return Math.min(240, (steps > 0 ? steps * 26 + 26 : 0) + rows * 32 + 54);
  }
  if (i.focusListShown) return Math.min(i.carouselCount, 4) * 34 + 16;
  if (i.subtaskPanelOpen) {
    const rows = Math.min(Math.max(i.subtaskCount, 1), 5);
    const allDone = i.subtaskCount > 0 && i.subtasksDone === i.subtaskCount;
    return Math.min(232, rows * 28 + 72 + (allDone ? 34 : 0));
  }
  return 0;
}

export function capsuleLayoutRequest(i: CapsuleLayoutInput): CapsuleLayoutRequest {
  if (i.peeking) return { topExtra: 0, bottomExtra: 40 };
  // The alert pills (36 and 38 px high) are taller than the smaller capsules: the window is made
  // 40 px high for them whatever the size.
  if (i.alertShown) {
    const detail = i.alertDetail ? i.alertDetail + ALERT_DETAIL_GAP : 0;
    return { topExtra: 0, bottomExtra: Math.min(240, Math.max(0, 40 - i.pillHeight) + detail) };
  }
  const roomAbove = i.hovered && !i.celebrating && i.idlePopover !== "capture" && !i.subtaskPanelOpen;
  let bottomExtra = bottomRoom(i);
  if (bottomExtra === 0 && i.hintShown && !i.celebrating) bottomExtra = 34;
  return { topExtra: roomAbove ? 38 : 0, bottomExtra };
}

// What the quick switch draws, in px: its padding and border, a header, a step row, a task row,
// the panel button; and the gap above it, which is part of its room.
const SWITCH_FRAME = 14;
const SWITCH_HEAD = 20;
const SWITCH_STEP_ROW = 26;
export const SWITCH_TASK_ROW = 28;
const SWITCH_PANEL_BUTTON = 20;
const SWITCH_GAP = 4;

/**
 * How many task rows of the quick switch are shown at once in the room below the pill: the
 * rest scroll within the list, so the menu never runs past the window's bottom and no row is
 * shown cut in half. At least one row shows.
 */
export function switchListRowsShown(roomBelow: number, stepCount: number, rowCount: number): number {
  const steps = Math.min(stepCount, 3);
  const fixed =
    SWITCH_GAP +
    SWITCH_FRAME +
    (steps > 0 ? SWITCH_HEAD + steps * SWITCH_STEP_ROW : 0) +
    SWITCH_HEAD +
    SWITCH_PANEL_BUTTON;
  const fit = Math.floor((roomBelow - fixed) / SWITCH_TASK_ROW);
  return Math.max(1, Math.min(rowCount, fit));
}

// The card with a task alert's whole text: padding and border, a line of the alert's kind, and
// the message's lines at 11 px; the gap between it and the pill.
const ALERT_DETAIL_FRAME = 14;
const ALERT_DETAIL_LINE = 15;
const ALERT_DETAIL_GAP = 4;

/** The height of the card that shows a task alert's whole `message` on a capsule `width` wide. */
export function alertDetailHeight(message: string, width: number): number {
  const textWidth = Math.max(1, width - ALERT_DETAIL_FRAME - 4);
  const lines = Math.max(1, Math.ceil(measureTextWidth(message, 11) / textWidth));
  return Math.min(240 - ALERT_DETAIL_GAP, ALERT_DETAIL_FRAME + (1 + lines) * ALERT_DETAIL_LINE);
}
