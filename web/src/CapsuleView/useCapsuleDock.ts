// The window side of the capsule: tucking it into its dock edge and bringing it back, hiding a
// docked capsule after 5 s of rest, the periodic peek out of the edge, the hover toolbar's enter
// and leave delays, a press on the pill becoming a window drag, and the room asked of the window.
import { useCallback, useEffect, useRef, useState, type PointerEvent as ReactPointerEvent } from "react";
import { BackendApi } from "../lib/backendApi";
import { isNativeShell } from "../lib/nativeBridge";
import { useNativeEvent } from "../lib/useNativeEvent";
import type { Locale } from "../lib/dates";
import { capsuleCareLine } from "./capsuleModel";
import { capsuleLayoutRequest, type CapsuleLayoutInput } from "./capsuleLayout";
import { useTimers } from "./useTimers";

export type DockEdge = "none" | "left" | "right" | "top";
export type ToolbarSide = "top" | "bottom";

const AUTO_HIDE_MS = 5000;
const PEEK_RETURN_MS = 5500;
const DOCK_OUT_MS = 130;
const UNDOCK_MS = 190;
const HOVER_ENTER_MS = 100;
const HOVER_ENTER_COLLAPSED_MS = 65;
const HOVER_AFTER_EXPAND_MS = 100;
const HOVER_LEAVE_MS = 220;
const DOCUMENT_LEAVE_MS = 180;
const REFOCUS_MS = 140;
const DRAG_END_MS = 360;
const PANEL_GUARD_MS = 1500;
const STALE_CHECK_MS = 700;
const STALE_AFTER_MS = 1400;
const DRAG_THRESHOLD_PX = 4;

export function toDockEdge(value: unknown): DockEdge {
  return value === "left" || value === "right" || value === "top" ? value : "none";
}

/** The peek interval in milliseconds: the setting in minutes (15 when absent), held to 5..60. */
export function peekIntervalMs(minutes: number | null | undefined): number {
  const value = typeof minutes === "number" && Number.isFinite(minutes) ? minutes : 15;
  return Math.min(60, Math.max(5, value)) * 60_000;
}

export interface CapsuleDockInput {
  settingDockEdge: string | null | undefined;
  autoHide: boolean;
  edgePeek: boolean;
  edgePeekIntervalMin: number | null | undefined;
  hasFocusedTasks: boolean;
  alertShown: boolean;
  /** Whatever keeps the docked capsule out: open menus, popovers or a celebration. */
  busy: boolean;
  todayFocusedSec: number;
  locale: Locale;
  width: number;
  /**
   * The room-request inputs of the faces; the peeking and hover values are the hook's own, and
   * `focusListShown` says only that the list would show, since it shows while hovered.
   */
  layout: Omit<CapsuleLayoutInput, "peeking" | "hovered">;
  /** A stamp that changes whenever the current task was reloaded. */
  layoutStamp: string;
  /** Closes the view's menus and popovers when the capsule tucks itself away. */
  onCollapseReset: () => void;
  /** Called before switching to the panel (cancels the pending single click, hides the hint). */
  onBeforePanel: () => void;
  onExpandPanel: () => Promise<void>;
  /** Selects a task that an agent asked the user to look at. */
  onAttentionTask: (taskId: string) => void;
}

export function useCapsuleDock(input: CapsuleDockInput) {
  const timers = useTimers();
  const [dockEdge, setDockEdge] = useState<DockEdge>(() => toDockEdge(input.settingDockEdge));
  const [collapsed, setCollapsed] = useState(false);
  const [peeking, setPeeking] = useState(false);
  const [hovered, setHovered] = useState(false);
  const [dockingOut, setDockingOut] = useState(false);
  const [undocking, setUndocking] = useState(false);
  const [pinned, setPinned] = useState(false);
  const [toolbarSide, setToolbarSide] = useState<ToolbarSide>("top");
  const [careLine, setCareLine] = useState("");
  const [relayout, setRelayout] = useState(0);
  // The room above the pill that the window still holds while a drag runs: the toolbar goes at
  // the drag's start, but the window keeps its shape until the drag ends, and the native side
  // counts the capsule's place from below that room.
  const [dragRoom, setDragRoom] = useState(0);
  // A window drag in progress, as state so that the rest timer waits for the drop.
  const [dragActive, setDragActive] = useState(false);

  const latest = useRef(input);
  latest.current = input;
  const collapsedRef = useRef(false);
  const peekingRef = useRef(false);
  const alertRef = useRef(input.alertShown);
  const pointerInside = useRef(false);
  const lastActivity = useRef(0);
  const expanding = useRef(false);
  const dragging = useRef(false);
  const panelGuard = useRef(false);
  const press = useRef<{ x: number; y: number; dragged: boolean } | null>(null);
  const lastPressDragged = useRef(false);
  /** The room above the pill in the window as last laid out. */
  const roomAbove = useRef(0);
  collapsedRef.current = collapsed;
  peekingRef.current = peeking;
  alertRef.current = input.alertShown;

  useEffect(() => setDockEdge(toDockEdge(input.settingDockEdge)), [input.settingDockEdge]);

  const startUndockSpring = useCallback(() => {
    setUndocking(true);
    timers.start("undock", () => setUndocking(false), UNDOCK_MS);
  }, [timers]);

  const endHover = useCallback(() => {
    pointerInside.current = false;
    timers.cancel("hoverEnter", "hoverAfterExpand", "hoverLeave");
    setHovered(false);
  }, [timers]);

  const collapseToEdge = useCallback(() => {
    timers.cancel("hoverAfterExpand", "dockOut");
    setPeeking(false);
    setHovered(false);
    latest.current.onCollapseReset();
    setDockingOut(true);
    timers.start(
      "dockOut",
      () => {
        setDockingOut(false);
        setCollapsed(true);
        collapsedRef.current = true;
        void BackendApi.setCapsuleCollapsed(true);
      },
      DOCK_OUT_MS,
    );
  }, [timers]);

  const expandFromEdge = useCallback(
    async (hoverExpand = false, passivePeek = false) => {
      if (expanding.current) return;
      expanding.current = true;
      if (passivePeek) {
        setHovered(false);
        const { todayFocusedSec, locale } = latest.current;
        setCareLine(capsuleCareLine(todayFocusedSec, locale, new Date()));
      }
      try {
        await BackendApi.setCapsuleCollapsed(false, passivePeek);
      } catch {
        // The page shows the capsule expanded all the same.
      }
      requestAnimationFrame(() => {
        expanding.current = false;
        setPeeking(passivePeek);
        peekingRef.current = passivePeek;
        setCollapsed(false);
        collapsedRef.current = false;
        startUndockSpring();
        if (hoverExpand && !passivePeek) {
          timers.start(
            "hoverAfterExpand",
            () => {
              if (pointerInside.current && !collapsedRef.current && !peekingRef.current) setHovered(true);
            },
            HOVER_AFTER_EXPAND_MS,
          );
        }
      });
    },
    [startUndockSpring, timers],
  );

  const expandToPanel = useCallback(() => {
    if (panelGuard.current) return;
    panelGuard.current = true;
    timers.start("panelGuard", () => (panelGuard.current = false), PANEL_GUARD_MS);
    latest.current.onBeforePanel();
    timers.cancel("hoverEnter", "hoverLeave", "autoHide", "refocus", "dockOut", "peekReturn");
    void latest.current.onExpandPanel();
  }, [timers]);

  // Native events.
  useNativeEvent<unknown>("capsule-dock-changed", (edge) => setDockEdge(toDockEdge(edge)));
  useNativeEvent<unknown>("capsule-collapsed-changed", (value) => {
    const next = value === true;
    if (!next && expanding.current) return;
    setCollapsed(next);
    collapsedRef.current = next;
    if (!next) startUndockSpring();
  });
  useNativeEvent<{ taskId?: string | null } | null>("focus-attention-pulse", (payload) => {
    if (payload?.taskId) latest.current.onAttentionTask(payload.taskId);
    setPeeking(false);
    setCollapsed(false);
    collapsedRef.current = false;
    void BackendApi.setCapsuleCollapsed(false).catch(() => {});
  });

  // Auto-hide after a rest while docked.
  const docked = dockEdge !== "none";
  // The rest starts again at a drop on another edge, and never runs while the user drags.
  const canAutoHide =
    !collapsed &&
    !peeking &&
    docked &&
    input.autoHide &&
    !pinned &&
    !hovered &&
    !dragActive &&
    !input.busy &&
    !input.alertShown;
  useEffect(() => {
    timers.cancel("autoHide");
    if (canAutoHide) timers.start("autoHide", collapseToEdge, AUTO_HIDE_MS);
  }, [canAutoHide, dockEdge, collapseToEdge, timers]);

  // The periodic peek out of the edge.
  const peekActive = input.edgePeek && input.autoHide && docked && collapsed && input.hasFocusedTasks;
  const intervalMs = peekIntervalMs(input.edgePeekIntervalMin);
  useEffect(() => {
    if (!peekActive) return;
    const tick = setInterval(() => {
      if (!collapsedRef.current || pointerInside.current || expanding.current) return;
      void expandFromEdge(false, true);
      timers.start(
        "peekReturn",
        () => {
          if (peekingRef.current && !collapsedRef.current && !alertRef.current) collapseToEdge();
        },
        PEEK_RETURN_MS,
      );
    }, intervalMs);
    return () => clearInterval(tick);
  }, [peekActive, intervalMs, expandFromEdge, collapseToEdge, timers]);

  // An alert brings the capsule out and keeps it there.
  useEffect(() => {
    if (!input.alertShown) return;
    timers.cancel("peekReturn", "autoHide");
    if (peekingRef.current || collapsedRef.current) {
      setPeeking(false);
      BackendApi.setCapsuleCollapsed(false, false)
        .catch(() => false)
        .then(() => {
          setCollapsed(false);
          collapsedRef.current = false;
        });
    }
  }, [input.alertShown, timers]);

  // Coming back to the window: ask for the shape again.
  useEffect(() => {
    if (!isNativeShell()) return;
    const trigger = () => {
      timers.start(
        "refocus",
        () => {
          if (panelGuard.current) return;
          if (collapsedRef.current) void BackendApi.setCapsuleCollapsed(true).catch(() => {});
          else setRelayout((n) => n + 1);
        },
        REFOCUS_MS,
      );
    };
    const onVisibility = () => {
      if (document.visibilityState === "visible") trigger();
    };
    window.addEventListener("focus", trigger);
    window.addEventListener("pageshow", trigger);
    document.addEventListener("visibilitychange", onVisibility);
    return () => {
      window.removeEventListener("focus", trigger);
      window.removeEventListener("pageshow", trigger);
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, [timers]);

  // Hover.
  const onHoverEnter = useCallback(() => {
    if (peekingRef.current) return;
    pointerInside.current = true;
    lastActivity.current = Date.now();
    timers.cancel("hoverLeave");
    if (hovered && !collapsedRef.current) return;
    timers.start(
      "hoverEnter",
      () => {
        if (!pointerInside.current) return;
        if (collapsedRef.current) void expandFromEdge(true);
        else {
          lastActivity.current = Date.now();
          setHovered(true);
        }
      },
      collapsedRef.current ? HOVER_ENTER_COLLAPSED_MS : HOVER_ENTER_MS,
    );
  }, [expandFromEdge, hovered, timers]);

  /** The pointer went away: the hover ends after a delay unless it comes back. */
  const leaveAfter = useCallback(
    (ms: number) => {
      pointerInside.current = false;
      timers.cancel("hoverEnter", "hoverAfterExpand");
      timers.start(
        "hoverLeave",
        () => {
          if (!pointerInside.current) setHovered(false);
        },
        ms,
      );
    },
    [timers],
  );

  const onHoverLeave = useCallback(() => {
    if (!peekingRef.current) leaveAfter(HOVER_LEAVE_MS);
  }, [leaveAfter]);

  const cancelHoverEnter = useCallback(() => timers.cancel("hoverEnter"), [timers]);

  useEffect(() => {
    const onBlur = () => endHover();
    const onDocumentLeave = (event: MouseEvent) => {
      if (!event.relatedTarget) leaveAfter(DOCUMENT_LEAVE_MS);
    };
    window.addEventListener("blur", onBlur);
    document.addEventListener("mouseout", onDocumentLeave);
    return () => {
      window.removeEventListener("blur", onBlur);
      document.removeEventListener("mouseout", onDocumentLeave);
    };
  }, [endHover, leaveAfter]);

  // A hover the pointer left without telling us ends on its own.
  const rootRef = useRef<HTMLDivElement | null>(null);
  useEffect(() => {
    if (!hovered) return;
    const onMove = () => (lastActivity.current = Date.now());
    const check = setInterval(() => {
      const stale = Date.now() - lastActivity.current >= STALE_AFTER_MS;
      const underPointer = rootRef.current?.matches(":hover") ?? false;
      if (stale && !underPointer) endHover();
    }, STALE_CHECK_MS);
    window.addEventListener("pointermove", onMove);
    return () => {
      clearInterval(check);
      window.removeEventListener("pointermove", onMove);
    };
  }, [hovered, endHover]);

  // Dragging.
  const beginDrag = useCallback(() => {
    dragging.current = true;
    timers.cancel("dragEnd");
    setDragRoom(roomAbove.current);
    setDragActive(true);
    endHover();
    BackendApi.startWindowDrag()
      .catch(() => {})
      .then(() =>
        timers.start(
          "dragEnd",
          () => {
            dragging.current = false;
            setDragActive(false);
            // The shape the view needs changed while the window was being dragged.
            setRelayout((n) => n + 1);
          },
          DRAG_END_MS,
        ),
      );
  }, [endHover, timers]);

  const onPillPointerDown = useCallback((event: ReactPointerEvent) => {
    if (event.button !== 0) return;
    if ((event.target as Element).closest?.("button, input, textarea, select")) return;
    press.current = { x: event.clientX, y: event.clientY, dragged: false };
    lastPressDragged.current = false;
  }, []);

  // The press is watched on the whole window: a quick move can leave the pill in one step.
  const watchPress = useCallback(
    (event: PointerEvent) => {
      const p = press.current;
      if (!p || p.dragged) return;
      if ((event.buttons & 1) === 0) {
        press.current = null;
        return;
      }
      if (Math.hypot(event.clientX - p.x, event.clientY - p.y) < DRAG_THRESHOLD_PX) return;
      p.dragged = true;
      lastPressDragged.current = true;
      beginDrag();
    },
    [beginDrag],
  );

  useEffect(() => {
    const forget = () => (press.current = null);
    window.addEventListener("pointermove", watchPress);
    window.addEventListener("pointerup", forget);
    window.addEventListener("pointercancel", forget);
    return () => {
      window.removeEventListener("pointermove", watchPress);
      window.removeEventListener("pointerup", forget);
      window.removeEventListener("pointercancel", forget);
    };
  }, [watchPress]);

  const onAlertPointerDown = useCallback(
    (event: ReactPointerEvent) => {
      if (event.button !== 0) return;
      if ((event.target as Element).closest?.("button")) return;
      lastPressDragged.current = true;
      beginDrag();
    },
    [beginDrag],
  );

  /** Whether a click on a title area must be ignored (right after a drag, or while the panel opens). */
  const clickBlocked = useCallback(() => lastPressDragged.current || panelGuard.current, []);

  // Room requests to the native side.
  const request = capsuleLayoutRequest({
    ...input.layout,
    focusListShown: input.layout.focusListShown && hovered,
    peeking,
    hovered,
  });
  const { topExtra, bottomExtra } = request;
  const width = input.width;
  useEffect(() => {
    if (collapsed || dockingOut || panelGuard.current || dragging.current) return;
    let live = true;
    BackendApi.setCapsuleLayout(topExtra, bottomExtra, width)
      .then((side) => {
        roomAbove.current = side === "top" ? topExtra : 0;
        if (!live) return;
        setToolbarSide(side);
        setDragRoom(dragging.current ? roomAbove.current : 0);
      })
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [collapsed, dockingOut, topExtra, bottomExtra, width, relayout, input.layoutStamp]);

  return {
    rootRef,
    dockEdge,
    collapsed,
    peeking,
    hovered,
    dockingOut,
    undocking,
    pinned,
    setPinned,
    toolbarSide,
    dragRoom,
    /** The room asked for below the pill, which the popovers there must fit into. */
    roomBelow: bottomExtra,
    careLine,
    collapseToEdge,
    expandFromEdge,
    expandToPanel,
    onHoverEnter,
    onHoverLeave,
    cancelHoverEnter,
    onPillPointerDown,
    onAlertPointerDown,
    clickBlocked,
  };
}
