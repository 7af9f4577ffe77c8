// The capsule's own state in one reducer: the task chosen in the carousel, the popovers and panels
// that are open, the texts typed into them, the celebration and the pulses. The window side (dock,
// hover, drag) is useCapsuleDock's; this state is what the faces draw from.
import type { Task } from "../records";

export type IdlePopover = "none" | "pick" | "capture";

export interface Celebration {
  taskId: string;
  title: string;
}

export interface CapsuleState {
  /** The carousel task the user chose; null lets the capsule choose. */
  selectedId: string | null;
  /** The way the title slides in when the carousel steps. */
  direction: "up" | "down";
  subtaskPanel: boolean;
  /** The subtask panel plays its exit before it closes. */
  subtaskClosing: boolean;
  switchMenu: boolean;
  idlePopover: IdlePopover;
  captureText: string;
  capturing: boolean;
  subtaskText: string;
  addingSubtask: boolean;
  /** The subtask whose check just popped. */
  poppedSubtask: string | null;
  celebration: Celebration | null;
  aiPulse: boolean;
  hintShown: boolean;
}

export type CapsuleAction =
  | { type: "select"; taskId: string; direction?: "up" | "down" }
  /** The automatic carousel step: the next task after the selected one, the second with none. */
  | { type: "advance"; carouselIds: readonly string[] }
  | { type: "subtaskPanel"; panel: "open" | "closing" | "closed" }
  | { type: "switchMenu"; open: boolean | "toggle" }
  /** With `toggle`, the popover closes when it is the one open. */
  | { type: "idlePopover"; popover: IdlePopover; toggle?: boolean }
  | { type: "captureText"; text: string }
  | { type: "capturing"; busy: boolean }
  | { type: "subtaskText"; text: string }
  | { type: "addingSubtask"; busy: boolean }
  | { type: "checkPop"; subtaskId: string | null }
  | { type: "celebration"; celebration: Celebration | null }
  | { type: "aiPulse"; on: boolean }
  | { type: "hintDismissed" };

export function initialCapsuleState(hintShown: boolean): CapsuleState {
  return {
    selectedId: null,
    direction: "up",
    subtaskPanel: false,
    subtaskClosing: false,
    switchMenu: false,
    idlePopover: "none",
    captureText: "",
    capturing: false,
    subtaskText: "",
    addingSubtask: false,
    poppedSubtask: null,
    celebration: null,
    aiPulse: false,
    hintShown,
  };
}

/** The state with the changes, or the same object when nothing changes, so React skips a render. */
function patch(state: CapsuleState, changes: Partial<CapsuleState>): CapsuleState {
  for (const key of Object.keys(changes) as (keyof CapsuleState)[]) {
    if (!Object.is(state[key], changes[key])) return { ...state, ...changes };
  }
  return state;
}

export function capsuleReducer(state: CapsuleState, action: CapsuleAction): CapsuleState {
  switch (action.type) {
    case "select":
      return patch(
        state,
        action.direction ? { selectedId: action.taskId, direction: action.direction } : { selectedId: action.taskId },
      );
    case "advance": {
      const list = action.carouselIds;
      const index = list.findIndex((id) => id === state.selectedId);
      const next = (index < 0 ? list[1] : list[(index + 1) % list.length]) ?? state.selectedId;
      return patch(state, { direction: "up", selectedId: next });
    }
    case "subtaskPanel":
      if (action.panel === "open") return patch(state, { subtaskPanel: true });
      if (action.panel === "closing") return patch(state, { subtaskClosing: true });
      return patch(state, { subtaskClosing: false, subtaskPanel: false });
    case "switchMenu":
      return patch(state, { switchMenu: action.open === "toggle" ? !state.switchMenu : action.open });
    case "idlePopover":
      return patch(state, {
        idlePopover: action.toggle && state.idlePopover === action.popover ? "none" : action.popover,
      });
    case "captureText":
      return patch(state, { captureText: action.text });
    case "capturing":
      return patch(state, { capturing: action.busy });
    case "subtaskText":
      return patch(state, { subtaskText: action.text });
    case "addingSubtask":
      return patch(state, { addingSubtask: action.busy });
    case "checkPop":
      return patch(state, { poppedSubtask: action.subtaskId });
    case "celebration":
      return patch(state, { celebration: action.celebration });
    case "aiPulse":
      return patch(state, { aiPulse: action.on });
    case "hintDismissed":
      return patch(state, { hintShown: false });
  }
}

/** The task shown: the selected one, else one that needs the user, else a running one, else the first. */
export function currentCapsuleTask(carousel: readonly Task[], selectedId: string | null): Task | null {
  return (
    carousel.find((t) => t.id === selectedId) ??
    carousel.find((t) => t.focusState === "needs_attention") ??
    carousel.find((t) => t.focusStartedAt !== null) ??
    carousel[0] ??
    null
  );
}

export type CapsuleFace = "edgeHandle" | "taskAlert" | "rest" | "celebration" | "idle" | "focused";

/**
 * The face the capsule shows, first match wins: the edge handle while tucked away (an alert
 * brings it out), a task alert, a rest reminder, a celebration, the idle pill with no task in
 * focus, else the focused pill.
 */
export function capsuleFace(input: {
  collapsed: boolean;
  taskAlert: boolean;
  restReminder: boolean;
  celebrating: boolean;
  hasCurrentTask: boolean;
}): CapsuleFace {
  if (input.collapsed && !input.taskAlert && !input.restReminder) return "edgeHandle";
  if (input.taskAlert) return "taskAlert";
  if (input.restReminder) return "rest";
  if (input.celebrating) return "celebration";
  return input.hasCurrentTask ? "focused" : "idle";
}
