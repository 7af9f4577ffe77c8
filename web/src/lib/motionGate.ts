// When the page's endless decorative motions run. The windows float above everything all day, and
// every moving pixel makes the web engine draw the whole window again: so the breathing, pulsing
// and turning marks move only while someone is looking (the pointer over the window, the window
// focused, or a change on it a moment ago) and otherwise hold still on their resting frame, and
// nothing moves at all while the user is away or the window is hidden. The state is one attribute
// on the root element, `data-motion`, which the style sheet's motion rules read.

export type MotionState = "live" | "rest" | "off";

/** The root element's dataset key: `data-motion`. */
export const MOTION_KEY = "motion";

/** How long the motions run after something on the page changed. */
export const RECENT_CHANGE_MS = 10_000;

/** A window event that any part of the page sends when it shows something new (an alert). */
export const MOTION_WAKE_EVENT = "ov-motion-wake";

/** The native event that says whether the user is away from the machine (payload: boolean). */
export const USER_AWAY_EVENT = "user-away-changed";

/** Native events after which something on the page has changed. */
export const CHANGE_EVENTS = [
  "tasks-updated",
  "settings-updated",
  "window-mode-changed",
  "ai-activity",
  "focus-attention-pulse",
  "capsule-dock-changed",
  "capsule-collapsed-changed",
  "capsule-preview-data",
  "reminder-popup-data",
  "quick-capture-opened",
] as const;

export interface MotionInputs {
  pointerOver: boolean;
  focused: boolean;
  recentChange: boolean;
  away: boolean;
  hidden: boolean;
}

export function motionState(inputs: MotionInputs): MotionState {
  if (inputs.away || inputs.hidden) return "off";
  return inputs.pointerOver || inputs.focused || inputs.recentChange ? "live" : "rest";
}

/** Tells the page's motion gate that something new is shown, so its motions run for a while. */
export function wakeMotion(win: Window = window): void {
  win.dispatchEvent(new Event(MOTION_WAKE_EVENT));
}
