// What every face of the capsule draws from and acts through: its state, the window side, the
// carousel and the lists it picks from, and the actions on them (select, step, complete, capture,
// add a step), with the timers and effects that drive them.
import {
  useCallback,
  useEffect,
  useMemo,
  useReducer,
  useRef,
  useState,
  type CSSProperties,
  type MouseEvent,
} from "react";
import type { CapsuleViewProps } from "../AppRoot/viewProps";
import { getStrings } from "../i18n/strings";
import { formatDuration } from "../TaskVisuals";
import { sortTasks } from "../lib/taskOrder";
import { useImeGuard } from "../lib/useImeGuard";
import { usePageVisible } from "../lib/usePageVisible";
import type { Task } from "../records";
import { aggregateAiSquad } from "./aiSquad";
import { alertDetailHeight } from "./capsuleLayout";
import { capsuleHintPending, capsuleSizeKey, capsuleSizeSpec, dismissCapsuleHint } from "./capsuleModel";
import { capsuleReducer, currentCapsuleTask, initialCapsuleState, type IdlePopover } from "./capsuleState";
import { useAiSquadSessions } from "./useAiSquadSessions";
import { useCapsuleDock } from "./useCapsuleDock";
import { useCapsulePrefs } from "./useCapsulePrefs";
import { useTimers } from "./useTimers";

const CAROUSEL_MAX = 4;
const SWITCH_LIST_MAX = 6;
const CELEBRATION_MS = 3200;
const SINGLE_CLICK_MS = 210;
const AI_PULSE_MS = 2200;
const HINT_AUTO_DISMISS_MS = 5200;
const AUTO_CAROUSEL_MS = 6000;
const SUBTASK_EXIT_MS = 115;
const CHECK_POP_MS = 360;

export function useCapsuleController(props: CapsuleViewProps) {
  const {
    focusedTasks,
    todayPendingTasks = [],
    todayFocusedSec,
    settings,
    locale,
    activePeriodicReminder,
    activeTaskAlert,
    latestAiActivity,
  } = props;
  const t = getStrings(locale).capsule;
  const prefs = useCapsulePrefs();
  const timers = useTimers();
  const ime = useImeGuard();
  const sizeKey = capsuleSizeKey(settings.capsuleSize);
  const size = capsuleSizeSpec(settings.capsuleSize);

  const [state, dispatch] = useReducer(capsuleReducer, null, () => initialCapsuleState(capsuleHintPending()));
  const { selectedId, subtaskPanel, switchMenu, idlePopover, celebration, hintShown } = state;
  const seenActivity = useRef<string | null>(latestAiActivity?.id ?? null);
  const mountedAt = useRef(Date.now());
  const captureRef = useRef<HTMLInputElement | null>(null);
  const subtaskInputRef = useRef<HTMLInputElement | null>(null);
  const subtaskListRef = useRef<HTMLDivElement | null>(null);
  const idlePopoverRef = useRef<HTMLDivElement | null>(null);

  const sessions = useAiSquadSessions(prefs.aiSquadEnabled, prefs.aiSquadQuietFilter);
  const squad = useMemo(() => aggregateAiSquad(sessions, prefs), [sessions, prefs]);

  const carousel = useMemo(() => focusedTasks.slice(0, CAROUSEL_MAX), [focusedTasks]);
  const current = currentCapsuleTask(carousel, selectedId);
  const pending = useMemo(
    () => sortTasks(todayPendingTasks, settings.sortMode ?? "smart"),
    [todayPendingTasks, settings.sortMode],
  );
  const switchList = useMemo(() => {
    if (!current) return [];
    const carouselIds = new Set(carousel.map((task) => task.id));
    const others = carousel.filter((task) => task.id !== current.id);
    const rest = todayPendingTasks.filter((task) => task.id !== current.id && !carouselIds.has(task.id));
    return [...others, ...rest].slice(0, SWITCH_LIST_MAX);
  }, [carousel, current, todayPendingTasks]);
  const subtasks = current?.subtasks ?? [];
  const subtasksDone = subtasks.filter((s) => s.completed).length;
  const alertShown = Boolean(activeTaskAlert || activePeriodicReminder);
  // The pointer on a task alert opens its whole text below the pill.
  const [alertHovered, setAlertHovered] = useState(false);
  const alertDetail = alertHovered && activeTaskAlert ? alertDetailHeight(activeTaskAlert.title, size.width) : 0;

  const dismissHint = useCallback(() => {
    dispatch({ type: "hintDismissed" });
    dismissCapsuleHint();
  }, []);

  const closeSubtaskPanelNow = useCallback(() => {
    timers.cancel("subtaskClose");
    dispatch({ type: "subtaskPanel", panel: "closed" });
  }, [timers]);

  const closeSubtaskPanelAnimated = useCallback(() => {
    dispatch({ type: "subtaskPanel", panel: "closing" });
    timers.start("subtaskClose", () => dispatch({ type: "subtaskPanel", panel: "closed" }), SUBTASK_EXIT_MS);
  }, [timers]);

  const openSubtaskPanel = useCallback(() => dispatch({ type: "subtaskPanel", panel: "open" }), []);
  const toggleSubtaskPanel = () => (subtaskPanel ? closeSubtaskPanelAnimated() : openSubtaskPanel());
  const setSwitchMenu = useCallback((open: boolean | "toggle") => dispatch({ type: "switchMenu", open }), []);
  const setIdlePopover = useCallback(
    (popover: IdlePopover, toggle = false) => dispatch({ type: "idlePopover", popover, toggle }),
    [],
  );

  const cancelSingleClick = useCallback(() => timers.cancel("singleClick"), [timers]);

  const busy = subtaskPanel || switchMenu || idlePopover !== "none" || celebration !== null;
  const focusListShownBase = carousel.length > 1 && !subtaskPanel && !switchMenu && celebration === null;

  const dock = useCapsuleDock({
    settingDockEdge: settings.capsuleDockEdge,
    autoHide: settings.capsuleAutoHide !== false,
    edgePeek: settings.capsuleEdgePeek !== false,
    edgePeekIntervalMin: settings.capsuleEdgePeekIntervalMin,
    hasFocusedTasks: focusedTasks.length > 0,
    alertShown,
    busy,
    todayFocusedSec,
    locale,
    width: size.width,
    layout: {
      alertShown,
      alertDetail,
      pillHeight: size.height,
      celebrating: celebration !== null,
      hasCurrentTask: current !== null,
      idlePopover,
      pendingCount: todayPendingTasks.length,
      switchMenuOpen: switchMenu,
      switchListLength: switchList.length,
      // The list shows only while hovered; the hook adds that condition itself.
      focusListShown: focusListShownBase,
      carouselCount: carousel.length,
      subtaskPanelOpen: subtaskPanel,
      subtaskCount: subtasks.length,
      subtasksDone,
      hintShown: hintShown && !activeTaskAlert,
    },
    layoutStamp: `${current?.id ?? ""}|${current?.updatedAt ?? ""}|${sizeKey}`,
    onCollapseReset: () => {
      setSwitchMenu(false);
      closeSubtaskPanelNow();
      setIdlePopover("none");
    },
    onBeforePanel: () => {
      cancelSingleClick();
      dismissHint();
    },
    onExpandPanel: props.onExpandPanel,
    onAttentionTask: (taskId) => dispatch({ type: "select", taskId }),
  });
  const focusListShown = focusListShownBase && dock.hovered;

  // Selecting and stepping.
  const selectTask = useCallback(
    (task: Task, direction?: "up" | "down") => {
      dispatch({ type: "select", taskId: task.id, direction });
      if (task.focusStartedAt === null) void props.onToggleFocus(task.id);
    },
    [props],
  );
  const step = useCallback(
    (k: 1 | -1) => {
      if (carousel.length < 2 || !current) return;
      const index = carousel.findIndex((task) => task.id === current.id);
      const next = carousel[(index + k + carousel.length) % carousel.length];
      selectTask(next, k === 1 ? "up" : "down");
    },
    [carousel, current, selectTask],
  );

  // Auto-advance without starting timers, while the capsule is shown.
  const visible = usePageVisible();
  const autoCarousel =
    visible &&
    prefs.capsuleAutoCarousel &&
    carousel.length > 1 &&
    !dock.hovered &&
    !dock.collapsed &&
    !subtaskPanel &&
    !switchMenu &&
    celebration === null &&
    !alertShown;
  const carouselRef = useRef(carousel);
  carouselRef.current = carousel;
  useEffect(() => {
    if (!autoCarousel) return;
    const tick = setInterval(() => {
      dispatch({ type: "advance", carouselIds: carouselRef.current.map((task) => task.id) });
    }, AUTO_CAROUSEL_MS);
    return () => clearInterval(tick);
  }, [autoCarousel]);

  // Completing and the celebration.
  const completeTask = useCallback(
    (task: Task) => {
      timers.cancel("celebration");
      closeSubtaskPanelNow();
      dispatch({ type: "celebration", celebration: { taskId: task.id, title: task.title } });
      void props.onToggleComplete(task.id);
      timers.start("celebration", () => dispatch({ type: "celebration", celebration: null }), CELEBRATION_MS);
    },
    [closeSubtaskPanelNow, props, timers],
  );

  const undoCompletion = () => {
    if (!celebration) return;
    const { taskId } = celebration;
    timers.cancel("celebration");
    dispatch({ type: "celebration", celebration: null });
    void props.onUndoComplete(taskId);
  };

  // The AI pulse on a fresh activity.
  useEffect(() => {
    if (!latestAiActivity || latestAiActivity.id === seenActivity.current) return;
    seenActivity.current = latestAiActivity.id;
    const now = Date.now();
    if (latestAiActivity.timestamp >= mountedAt.current - 500 || now - latestAiActivity.timestamp < 3000) {
      dispatch({ type: "aiPulse", on: true });
      timers.start("aiPulse", () => dispatch({ type: "aiPulse", on: false }), AI_PULSE_MS);
    }
  }, [latestAiActivity, timers]);

  // The first-use hint goes on its own after a while in view.
  useEffect(() => {
    if (!hintShown || dock.collapsed || alertShown) return;
    const timer = setTimeout(dismissHint, HINT_AUTO_DISMISS_MS);
    return () => clearTimeout(timer);
  }, [hintShown, dock.collapsed, alertShown, dismissHint]);

  // A current task again ends the idle popovers; none ends the subtask panel.
  const hasCurrent = current !== null;
  useEffect(() => {
    if (hasCurrent) {
      setIdlePopover("none");
      dispatch({ type: "captureText", text: "" });
    } else {
      closeSubtaskPanelNow();
      setSwitchMenu(false);
    }
  }, [hasCurrent, closeSubtaskPanelNow, setIdlePopover, setSwitchMenu]);

  // The capture field takes the focus shortly after opening; a press outside closes it.
  useEffect(() => {
    if (idlePopover === "none") return;
    const focusTimer = idlePopover === "capture" ? setTimeout(() => captureRef.current?.focus(), 40) : null;
    const onDown = (event: globalThis.MouseEvent) => {
      if (ime.isImeEvent()) return;
      if (idlePopoverRef.current?.contains(event.target as Node)) return;
      setIdlePopover("none");
    };
    const onBlur = () => {
      if (!ime.isImeEvent()) setIdlePopover("none");
    };
    document.addEventListener("mousedown", onDown);
    window.addEventListener("blur", onBlur);
    return () => {
      if (focusTimer) clearTimeout(focusTimer);
      document.removeEventListener("mousedown", onDown);
      window.removeEventListener("blur", onBlur);
    };
  }, [idlePopover, ime, setIdlePopover]);

  /** Single and double clicks on a title area: a single click acts only after 210 ms. */
  const titleClicks = (single: () => void, double: () => void) => ({
    onClick: (event: MouseEvent) => {
      event.stopPropagation();
      if (dock.clickBlocked()) return;
      if (event.detail >= 2) {
        cancelSingleClick();
        return;
      }
      timers.start("singleClick", single, SINGLE_CLICK_MS);
    },
    onDoubleClick: (event: MouseEvent) => {
      event.stopPropagation();
      cancelSingleClick();
      double();
    },
  });

  const submitCapture = async () => {
    if (ime.isImeEvent()) return;
    const text = state.captureText.trim();
    if (!text || state.capturing) return;
    dispatch({ type: "capturing", busy: true });
    try {
      await props.onQuickCreateAndFocus(text);
      dispatch({ type: "captureText", text: "" });
      setIdlePopover("none");
    } catch {
      // The root page shows the error; the text stays for another try.
    } finally {
      dispatch({ type: "capturing", busy: false });
    }
  };

  const submitSubtask = async () => {
    if (!current || ime.isImeEvent() || state.addingSubtask) return;
    const text = state.subtaskText.trim();
    if (!text) return;
    dispatch({ type: "addingSubtask", busy: true });
    try {
      await props.onAddSubtask(current.id, text);
      dispatch({ type: "subtaskText", text: "" });
      requestAnimationFrame(() =>
        requestAnimationFrame(() => {
          const list = subtaskListRef.current;
          list?.scrollTo?.({ top: list.scrollHeight, behavior: "smooth" });
          subtaskInputRef.current?.focus();
        }),
      );
    } catch {
      // The text stays in the field.
    } finally {
      dispatch({ type: "addingSubtask", busy: false });
    }
  };

  const toggleSubtaskCheck = (subtask: { id: string; completed: boolean }) => {
    if (!subtask.completed) {
      dispatch({ type: "checkPop", subtaskId: subtask.id });
      timers.start("checkPop", () => dispatch({ type: "checkPop", subtaskId: null }), CHECK_POP_MS);
    }
    void props.onToggleSubtask(subtask.id);
  };

  const pillBox: CSSProperties = { height: size.height, paddingLeft: size.padding, paddingRight: size.padding };
  const pillAnimation = dock.dockingOut ? "ov-dock-out" : dock.undocking ? "ov-undock-spring" : "";

  return {
    props,
    t,
    locale,
    prefs,
    ime,
    size,
    sizeKey,
    state,
    dispatch,
    dock,
    squad,
    carousel,
    current,
    pending,
    switchList,
    subtasks,
    subtasksDone,
    alertShown,
    alertDetailShown: alertDetail > 0,
    setAlertHovered,
    focusListShown,
    /** Today's focus time as the toolbar shows it. */
    focusedText: formatDuration(todayFocusedSec, locale),
    pillBox,
    pillAnimation,
    refs: { captureRef, subtaskInputRef, subtaskListRef, idlePopoverRef },
    dismissHint,
    closeSubtaskPanelNow,
    closeSubtaskPanelAnimated,
    openSubtaskPanel,
    toggleSubtaskPanel,
    setSwitchMenu,
    setIdlePopover,
    selectTask,
    step,
    completeTask,
    undoCompletion,
    titleClicks,
    submitCapture,
    submitSubtask,
    toggleSubtaskCheck,
  };
}

export type CapsuleController = ReturnType<typeof useCapsuleController>;
