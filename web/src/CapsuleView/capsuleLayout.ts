// The room the capsule asks the native side for above and below its pill, from what is open.
export interface CapsuleLayoutInput {
  peeking: boolean;
  /** A task alert or a rest reminder shows in place of the pill. */
  alertShown: boolean;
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
  if (i.alertShown) return { topExtra: 0, bottomExtra: Math.max(0, 40 - i.pillHeight) };
  const roomAbove = i.hovered && !i.celebrating && i.idlePopover !== "capture" && !i.subtaskPanelOpen;
  let bottomExtra = bottomRoom(i);
  if (bottomExtra === 0 && i.hintShown && !i.celebrating) bottomExtra = 34;
  return { topExtra: roomAbove ? 38 : 0, bottomExtra };
}
