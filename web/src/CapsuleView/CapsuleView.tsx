// The one-line time capsule: the tasks in focus in a carousel with their timers, an idle pill
// that offers the next task or a quick capture, alerts and celebrations as pills of their own,
// a hover toolbar beside the pill and popovers below it; docked, tucked and peeking at an edge.
import {
  ArrowUpRight,
  Check,
  ChevronLeft,
  ChevronRight,
  Coffee,
  ExternalLink,
  ListChecks,
  Maximize2,
  PanelLeftClose,
  Pause,
  Pin,
  PinOff,
  Play,
  Plus,
  RotateCcw,
  Sparkles,
  TriangleAlert,
  X,
} from "lucide-react";
import {
  useCallback,
  useEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type MouseEvent,
  type ReactNode,
} from "react";
import type { CapsuleViewProps } from "../AppRoot/viewProps";
import { getStrings } from "../i18n/strings";
import { BackendApi } from "../lib/backendApi";
import { hasFocusMetadata } from "../lib/dates";
import { isOverdue, sortTasks } from "../lib/taskOrder";
import { useImeGuard } from "../lib/useImeGuard";
import { PetAvatar } from "../PetCompanion/PetAvatar";
import { PetSprite } from "../PetCompanion/PetSprite";
import { petMood } from "../PetCompanion/petLogic";
import type { Task } from "../records";
import {
  FocusStateIndicator,
  formatDuration,
  nextFocusState,
  priorityColor,
  SparkBurst,
  SproutIcon,
  TaskProgressRail,
} from "../TaskVisuals";
import { aggregateAiSquad } from "./aiSquad";
import {
  capsuleCareLine,
  capsuleFocusStateLabel,
  capsuleHintPending,
  capsuleSizeKey,
  capsuleSizeSpec,
  dismissCapsuleHint,
  estimateCapsuleWidth,
} from "./capsuleModel";
import { useAiSquadSessions } from "./useAiSquadSessions";
import { useCapsuleDock } from "./useCapsuleDock";
import { useCapsulePrefs } from "./useCapsulePrefs";
import { useTimers } from "./useTimers";
import "./CapsuleView.css";

const CAROUSEL_MAX = 4;
const SWITCH_LIST_MAX = 6;
const CELEBRATION_MS = 3200;
const SINGLE_CLICK_MS = 210;
const AI_PULSE_MS = 2200;
const HINT_AUTO_DISMISS_MS = 5200;
const AUTO_CAROUSEL_MS = 6000;
const SUBTASK_EXIT_MS = 115;
const CHECK_POP_MS = 360;
const NOTE_URL = /^https?:\/\/\S+$/i;

type IdlePopover = "none" | "pick" | "capture";

interface Accent {
  color: string;
  soft: string;
  border: string;
}

const EMERALD: Accent = {
  color: "var(--ov-emerald)",
  soft: "var(--ov-emerald-soft)",
  border: "var(--ov-emerald-border)",
};
const ROSE: Accent = { color: "var(--ov-rose)", soft: "var(--ov-rose-soft)", border: "var(--ov-rose-border)" };

function taskHasSource(task: Task): boolean {
  return Boolean(task.sourceApp || task.sourceBundleId || task.sourceWindowTitle || task.sourcePid);
}

function isUrgent(task: Task): boolean {
  return task.priority === "P0" || isOverdue(task);
}

function taskAccent(task: Task): Accent {
  if (task.focusState === "needs_attention") return EMERALD;
  if (isUrgent(task)) return ROSE;
  return priorityColor(task.priority);
}

function noteUrl(task: Task | null): string | null {
  const text = task?.notes?.trim() ?? "";
  return NOTE_URL.test(text) ? text : null;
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

function IconButton(props: {
  title: string;
  label?: string;
  onClick: () => void;
  children: ReactNode;
  className?: string;
  style?: CSSProperties;
}) {
  return (
    <button
      type="button"
      className={`ov-capsule-icon-btn ${props.className ?? ""}`}
      title={props.title}
      aria-label={props.label ?? props.title}
      style={props.style}
      onClick={(event) => {
        event.stopPropagation();
        props.onClick();
      }}
    >
      {props.children}
    </button>
  );
}

export default function CapsuleView(props: CapsuleViewProps) {
  const {
    focusedTasks,
    todayPendingTasks = [],
    todayCompletedCount = 0,
    todayFocusedSec,
    settings,
    locale,
    activePeriodicReminder,
    activeTaskAlert,
    latestAiActivity,
  } = props;
  const zh = locale === "zh-CN";
  const t = getStrings(locale).capsule;
  const prefs = useCapsulePrefs();
  const timers = useTimers();
  const ime = useImeGuard();
  const sizeKey = capsuleSizeKey(settings.capsuleSize);
  const size = capsuleSizeSpec(settings.capsuleSize);

  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [direction, setDirection] = useState<"up" | "down">("up");
  const [subtaskPanel, setSubtaskPanel] = useState(false);
  const [subtaskClosing, setSubtaskClosing] = useState(false);
  const [switchMenu, setSwitchMenu] = useState(false);
  const [idlePopover, setIdlePopover] = useState<IdlePopover>("none");
  const [captureText, setCaptureText] = useState("");
  const [capturing, setCapturing] = useState(false);
  const [subtaskText, setSubtaskText] = useState("");
  const [addingSubtask, setAddingSubtask] = useState(false);
  const [poppedSubtask, setPoppedSubtask] = useState<string | null>(null);
  const [celebration, setCelebration] = useState<{ taskId: string; title: string } | null>(null);
  const [aiPulse, setAiPulse] = useState(false);
  const [hintShown, setHintShown] = useState(() => capsuleHintPending());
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

  const dismissHint = useCallback(() => {
    setHintShown(false);
    dismissCapsuleHint();
  }, []);

  const closeSubtaskPanelNow = useCallback(() => {
    timers.cancel("subtaskClose");
    setSubtaskClosing(false);
    setSubtaskPanel(false);
  }, [timers]);

  const closeSubtaskPanelAnimated = useCallback(() => {
    setSubtaskClosing(true);
    timers.start(
      "subtaskClose",
      () => {
        setSubtaskClosing(false);
        setSubtaskPanel(false);
      },
      SUBTASK_EXIT_MS,
    );
  }, [timers]);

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
    onAttentionTask: (taskId) => setSelectedId(taskId),
  });
  const focusListShown = focusListShownBase && dock.hovered;

  // Selecting and stepping.
  const selectTask = useCallback(
    (task: Task) => {
      setSelectedId(task.id);
      if (task.focusStartedAt === null) void props.onToggleFocus(task.id);
    },
    [props],
  );
  const step = useCallback(
    (k: 1 | -1) => {
      if (carousel.length < 2 || !current) return;
      const index = carousel.findIndex((task) => task.id === current.id);
      const next = carousel[(index + k + carousel.length) % carousel.length];
      setDirection(k === 1 ? "up" : "down");
      selectTask(next);
    },
    [carousel, current, selectTask],
  );

  // Auto-advance without starting timers.
  const autoCarousel =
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
      setDirection("up");
      setSelectedId((selected) => {
        const list = carouselRef.current;
        const index = list.findIndex((task) => task.id === selected);
        return (index < 0 ? list[1] : list[(index + 1) % list.length])?.id ?? selected;
      });
    }, AUTO_CAROUSEL_MS);
    return () => clearInterval(tick);
  }, [autoCarousel]);

  // Completing and the celebration.
  const completeTask = useCallback(
    (task: Task) => {
      timers.cancel("celebration");
      closeSubtaskPanelNow();
      setCelebration({ taskId: task.id, title: task.title });
      void props.onToggleComplete(task.id);
      timers.start("celebration", () => setCelebration(null), CELEBRATION_MS);
    },
    [closeSubtaskPanelNow, props, timers],
  );

  // The AI pulse on a fresh activity.
  useEffect(() => {
    if (!latestAiActivity || latestAiActivity.id === seenActivity.current) return;
    seenActivity.current = latestAiActivity.id;
    const now = Date.now();
    if (latestAiActivity.timestamp >= mountedAt.current - 500 || now - latestAiActivity.timestamp < 3000) {
      setAiPulse(true);
      timers.start("aiPulse", () => setAiPulse(false), AI_PULSE_MS);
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
      setCaptureText("");
    } else {
      closeSubtaskPanelNow();
      setSwitchMenu(false);
    }
  }, [hasCurrent, closeSubtaskPanelNow]);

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
  }, [idlePopover, ime]);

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
    const text = captureText.trim();
    if (!text || capturing) return;
    setCapturing(true);
    try {
      await props.onQuickCreateAndFocus(text);
      setCaptureText("");
      setIdlePopover("none");
    } catch {
      // The root page shows the error; the text stays for another try.
    } finally {
      setCapturing(false);
    }
  };

  const submitSubtask = async () => {
    if (!current || ime.isImeEvent() || addingSubtask) return;
    const text = subtaskText.trim();
    if (!text) return;
    setAddingSubtask(true);
    try {
      await props.onAddSubtask(current.id, text);
      setSubtaskText("");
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
      setAddingSubtask(false);
    }
  };

  const d = formatDuration(todayFocusedSec, locale);
  const hoverHandlers = { onMouseEnter: dock.onHoverEnter, onMouseLeave: dock.onHoverLeave };
  const pillPointer = { onPointerDown: dock.onPillPointerDown };
  const pillBox: CSSProperties = { height: size.height, paddingLeft: size.padding, paddingRight: size.padding };
  // Keeps the pill where the window has it while a drag runs without the toolbar.
  const dragRoom =
    dock.dragRoom > 0 ? (
      <div className="ov-capsule-drag-room" data-testid="capsule-drag-room" style={{ height: dock.dragRoom }} />
    ) : null;
  const dockButtons = (
    <>
      {dock.dockEdge !== "none" ? (
        <IconButton
          title={dock.pinned ? t.unpinCapsuleTitle : t.pinCapsuleTitle}
          onClick={() => dock.setPinned(!dock.pinned)}
          className={dock.pinned ? "is-active" : ""}
        >
          {dock.pinned ? <PinOff size={12} /> : <Pin size={12} />}
        </IconButton>
      ) : null}
      <IconButton title={t.collapseEdgeTitle} onClick={dock.collapseToEdge}>
        <PanelLeftClose size={12} />
      </IconButton>
      <IconButton title={t.expandPanelTitle} onClick={dock.expandToPanel}>
        <Maximize2 size={12} />
      </IconButton>
    </>
  );

  const rootProps = {
    ref: dock.rootRef,
    className: `ov-capsule-root ov-capsule-${sizeKey}`,
    "data-dock-edge": dock.dockEdge,
    "data-toolbar-side": dock.toolbarSide,
    "data-testid": "capsule-view",
    style: {
      "--capsule-title-size": `${size.titleFont}px`,
      "--capsule-meta-size": `${size.metaFont}px`,
    } as CSSProperties,
  };

  // 1. The edge handle.
  if (dock.collapsed && !alertShown) {
    const bars = carousel.slice(0, 3);
    const barColor = (task: Task | undefined) =>
      !task
        ? "var(--ov-text-3)"
        : task.focusState === "needs_attention"
          ? "var(--ov-emerald)"
          : isUrgent(task)
            ? "var(--ov-rose)"
            : "var(--ov-accent)";
    return (
      <div {...rootProps} className={`${rootProps.className} ov-capsule-collapsed`}>
        <button
          type="button"
          className={`ov-edge-handle ov-edge-handle-in ${aiPulse ? "ov-capsule-ai-pulse" : ""}`}
          data-dock-edge={dock.dockEdge === "none" ? "left" : dock.dockEdge}
          title={t.hoverToExpandTitle}
          aria-label={t.hoverToExpandTitle}
          {...hoverHandlers}
          onClick={() => void dock.expandFromEdge(false, false)}
        >
          {(bars.length > 0 ? bars : [undefined]).map((task, i) => (
            <span key={task?.id ?? i} className="ov-edge-bar ov-edge-glow" style={{ background: barColor(task) }} />
          ))}
          {dock.dockEdge === "left" || dock.dockEdge === "right" || dock.dockEdge === "none" ? (
            <span className="ov-edge-chevron">{dock.dockEdge === "right" ? "‹" : "›"}</span>
          ) : null}
        </button>
      </div>
    );
  }

  const pillAnimation = dock.dockingOut ? "ov-dock-out" : dock.undocking ? "ov-undock-spring" : "";

  // 2. The task alert.
  if (activeTaskAlert) {
    const taskId = activeTaskAlert.taskId;
    return (
      <div {...rootProps}>
        <div
          className={`ov-capsule-pill ov-capsule-alert glass-capsule ${pillAnimation}`}
          data-dock-edge={dock.dockEdge}
          data-testid="capsule-task-alert"
          style={{ ...pillBox, height: 38 }}
          title={`${activeTaskAlert.subtitle} · ${activeTaskAlert.title}`}
          onPointerDown={dock.onAlertPointerDown}
        >
          <TriangleAlert size={14} className="ov-capsule-alert-icon" />
          <span className="ov-capsule-title">{activeTaskAlert.title}</span>
          {taskId ? (
            <>
              <button type="button" className="ov-capsule-chip-btn" onClick={() => void props.onFocusAlertTask(taskId)}>
                {zh ? "专注" : "Focus"}
              </button>
              <button
                type="button"
                className="ov-capsule-chip-btn"
                title={zh ? "顺延 1 小时" : "Defer 1 hour"}
                onClick={() => void props.onDeferAlertTask(taskId)}
              >
                +1h
              </button>
            </>
          ) : null}
          <button type="button" className="ov-capsule-chip-btn is-primary" onClick={props.onDismissTaskAlert}>
            {t.gotIt}
          </button>
        </div>
      </div>
    );
  }

  // 3. The rest reminder.
  if (activePeriodicReminder) {
    return (
      <div {...rootProps}>
        <div
          className={`ov-capsule-pill ov-capsule-rest glass-capsule ${pillAnimation}`}
          data-dock-edge={dock.dockEdge}
          data-testid="capsule-rest"
          style={{ ...pillBox, height: 36 }}
          onPointerDown={dock.onAlertPointerDown}
        >
          {prefs.petMode === "both" ? (
            <PetSprite variant={prefs.petVariant} mood="reminder" size={20} />
          ) : (
            <Coffee size={14} className="ov-capsule-rest-icon" />
          )}
          <span className="ov-capsule-title">{activePeriodicReminder.title}</span>
          <button type="button" className="ov-capsule-chip-btn is-primary" onClick={props.onDismissPeriodic}>
            {t.gotIt}
          </button>
          <button
            type="button"
            className="ov-capsule-chip-btn"
            title={t.snooze10mTitle}
            onClick={props.onSnoozePeriodic}
          >
            +10m
          </button>
        </div>
      </div>
    );
  }

  // 4. The celebration.
  if (celebration) {
    return (
      <div {...rootProps}>
        <div
          className="ov-capsule-pill ov-capsule-celebrate glass-capsule ov-celebrate-pill"
          data-testid="capsule-celebration"
          style={pillBox}
        >
          <span className="ov-capsule-sprout">
            <SproutIcon size={20} />
            <SparkBurst active />
          </span>
          <span className="ov-capsule-plus-one">+1</span>
          <span className="ov-capsule-title">{celebration.title}</span>
          <IconButton
            title={zh ? "撤销完成" : "Undo"}
            onClick={() => {
              const { taskId } = celebration;
              timers.cancel("celebration");
              setCelebration(null);
              void props.onUndoComplete(taskId);
            }}
          >
            <RotateCcw size={12} />
          </IconButton>
          <span
            className="ov-capsule-celebrate-rail ov-toast-rail"
            style={{ "--toast-duration": "3200ms" } as CSSProperties}
          />
        </div>
      </div>
    );
  }

  const hintRow = hintShown ? (
    <div className="ov-capsule-hint" data-testid="capsule-hint">
      <span>{zh ? "双击展开主面板 · 拖至边缘贴边" : "Double-click to expand · Drag to edge"}</span>
      <IconButton title={zh ? "关闭提示" : "Dismiss tip"} onClick={dismissHint}>
        <X size={10} />
      </IconButton>
    </div>
  ) : null;

  // 5. The idle face.
  if (!current) {
    const next = pending[0] ?? null;
    const allDone = !next && todayCompletedCount > 0;
    const nextColor = next ? priorityColor(next.priority) : null;
    const style: CSSProperties = allDone
      ? {
          borderColor: "var(--ov-emerald-border)",
          backgroundImage: "linear-gradient(96deg, var(--ov-emerald-soft), transparent 58%)",
        }
      : nextColor
        ? {
            borderColor: nextColor.border,
            backgroundImage: `linear-gradient(96deg, ${nextColor.soft}, transparent 58%)`,
          }
        : {};
    const n = todayCompletedCount;
    const titleTip = next ? next.title : allDone ? (zh ? `已完成 ${n} 项` : `${n} done`) : zh ? "新建任务" : "New task";
    const toggleCapture = () => setIdlePopover((p) => (p === "capture" ? "none" : "capture"));
    const toolbar =
      dock.hovered && idlePopover !== "capture" ? (
        <div className="ov-capsule-toolbar" data-testid="capsule-toolbar">
          <span
            className={`ov-capsule-time-chip ${allDone ? "is-done" : ""}`}
            title={zh ? `今日专注 ${d}` : `Focused ${d}`}
          >
            <span className="ov-capsule-time-dot" />
            {sizeKey === "large" ? <span>{zh ? "今日" : "Today"}</span> : null}
            <span>{d}</span>
          </span>
          <button
            type="button"
            className="ov-capsule-chip-btn"
            title={zh ? "新建任务" : "New task"}
            onClick={toggleCapture}
          >
            {zh ? "新建" : "New"}
          </button>
          {dockButtons}
        </div>
      ) : null;
    return (
      <div {...rootProps} {...hoverHandlers}>
        {dock.toolbarSide === "top" ? (toolbar ?? dragRoom) : null}
        <div
          className={`ov-capsule-pill ov-capsule-idle glass-capsule ${pillAnimation} ${dock.peeking ? "ov-peek-care-glow" : ""}`}
          data-dock-edge={dock.dockEdge}
          data-testid="capsule-idle"
          style={{ ...pillBox, ...style }}
          {...pillPointer}
        >
          <div
            className="ov-capsule-title-area"
            title={titleTip}
            {...titleClicks(
              () => {
                dismissHint();
                if (pending.length > 0) setIdlePopover((p) => (p === "pick" ? "none" : "pick"));
                else toggleCapture();
              },
              () => {
                dock.cancelHoverEnter();
                setIdlePopover("none");
                dock.expandToPanel();
              },
            )}
          >
            {next ? (
              <>
                {prefs.petMode === "both" ? (
                  <PetAvatar
                    variant={prefs.petVariant}
                    mood={squad.moodOverride ?? petMood({ isFocusing: false, allDoneToday: false })}
                    locale={locale}
                    size={20}
                    focusedSec={todayFocusedSec}
                  />
                ) : (
                  <span className="ov-capsule-breathe ov-idle-breathe" style={{ background: nextColor?.color }} />
                )}
                <span className="ov-capsule-next-label">{zh ? "待开始 ·" : "Next ·"}</span>
                <span className="ov-capsule-title">{next.title}</span>
              </>
            ) : allDone ? (
              <>
                <SproutIcon size={17} />
                <span className="ov-capsule-title is-emerald" data-testid="capsule-sprouts">
                  {zh
                    ? `今日已点亮 ${n} 颗嫩芽 · 歇一会儿`
                    : `${n} ${n === 1 ? "sprout" : "sprouts"} lit today · Take a breather`}
                </span>
              </>
            ) : (
              <>
                <SproutIcon size={16} />
                <span className="ov-capsule-title">{zh ? "记下今日第一件小事" : "Capture your first task today"}</span>
              </>
            )}
          </div>
          {next ? (
            <IconButton
              title={zh ? "开始专注" : "Start focus"}
              label={zh ? "一键开始专注" : "Start focus"}
              className="ov-capsule-round-btn"
              onClick={() => {
                setIdlePopover("none");
                void props.onToggleFocus(next.id);
              }}
            >
              <Play size={12} />
            </IconButton>
          ) : !allDone ? (
            <IconButton title={zh ? "新建任务" : "New task"} className="ov-capsule-round-btn" onClick={toggleCapture}>
              <Plus size={12} />
            </IconButton>
          ) : null}
        </div>
        {dock.toolbarSide === "bottom" ? toolbar : null}
        {idlePopover === "none" ? hintRow : null}
        {idlePopover === "pick" ? (
          <div ref={idlePopoverRef} className="ov-capsule-popover ov-capsule-popover-enter" data-testid="capsule-pick">
            <div className="ov-capsule-popover-head">
              <span>{zh ? "选择今日待办立即专注" : "Pick a task to focus"}</span>
              <IconButton title={zh ? "关闭" : "Close"} onClick={() => setIdlePopover("none")}>
                <X size={10} />
              </IconButton>
            </div>
            {pending.slice(0, 5).map((task) => (
              <button
                key={task.id}
                type="button"
                className="ov-capsule-row"
                onClick={() => {
                  setIdlePopover("none");
                  void props.onToggleFocus(task.id);
                }}
              >
                <span className="ov-capsule-dot" style={{ background: priorityColor(task.priority).color }} />
                <span className="ov-capsule-row-title">{task.title}</span>
                <span className="ov-capsule-row-action">{zh ? "开跑" : "Start"}</span>
              </button>
            ))}
            <div className="ov-capsule-popover-foot">
              <button type="button" className="ov-capsule-chip-btn" onClick={() => setIdlePopover("capture")}>
                {zh ? "新建任务" : "New Task"}
              </button>
              <button
                type="button"
                className="ov-capsule-chip-btn"
                onClick={() => {
                  setIdlePopover("none");
                  dock.expandToPanel();
                }}
              >
                {zh ? "主面板" : "Panel"}
              </button>
            </div>
          </div>
        ) : null}
        {idlePopover === "capture" ? (
          <div
            ref={idlePopoverRef}
            className="ov-capsule-popover ov-capsule-popover-enter"
            data-testid="capsule-capture"
          >
            <div className="ov-capsule-popover-head">
              <span>{zh ? "输入后回车即创建并专注" : "Press Enter to create & focus"}</span>
              <IconButton title={zh ? "关闭" : "Close"} onClick={() => setIdlePopover("none")}>
                <X size={10} />
              </IconButton>
            </div>
            <form
              className="ov-capsule-capture-form"
              onSubmit={(event) => {
                event.preventDefault();
                void submitCapture();
              }}
            >
              <input
                ref={captureRef}
                className="ov-capsule-input"
                value={captureText}
                placeholder={zh ? "例如：必做 写周报 30m…" : "e.g. Must draft report 30m…"}
                onChange={(event) => setCaptureText(event.target.value)}
                onKeyDown={(event) => {
                  if (event.key === "Escape") setIdlePopover("none");
                  else if (event.key === "Enter" && ime.isImeEvent(event)) event.preventDefault();
                }}
                {...ime.imeInputProps}
              />
              <button
                type="submit"
                className="ov-capsule-chip-btn is-primary"
                disabled={!captureText.trim() || capturing}
              >
                {zh ? "开跑" : "Go"}
              </button>
            </form>
          </div>
        ) : null}
      </div>
    );
  }

  // 6. The focused face.
  const task = current;
  const accent = taskAccent(task);
  const running = task.focusStartedAt !== null;
  const focusState = task.focusState ?? "focusing";
  const source = taskHasSource(task);
  const link = noteUrl(task);
  const plan = estimateCapsuleWidth({
    capsuleSize: sizeKey,
    capsuleWidth: size.width,
    locale,
    durationText: d,
    hasCarousel: carousel.length > 1,
    hasSubtasks: subtasks.length > 0,
    subtaskLabel: `${subtasksDone}/${subtasks.length}`,
    hasFocusState: hasFocusMetadata(task, prefs.showFocusStateBadges),
    focusState,
    focusStateShortLabel: t.stateFocusingShort,
    hasSource: source,
    hasNoteUrl: link !== null,
    isDocked: dock.dockEdge !== "none",
    hasAiPulse: latestAiActivity !== null && aiPulse,
  });
  const iconSize = plan.tightIcons ? 11 : 12;
  const stateBadgeStyle =
    focusState === "needs_attention" ? "is-attention" : focusState === "waiting" ? "is-waiting" : "is-focusing";
  const showSquadBadge = prefs.aiSquadEnabled && prefs.aiSquadCapsuleHud && squad.activeCount > 0;
  const mood = dock.peeking ? "reminder" : (squad.moodOverride ?? petMood({ isFocusing: running }));

  const toolbar =
    dock.hovered && !subtaskPanel ? (
      <div
        className={`ov-capsule-toolbar ${plan.denseContainer ? "is-dense" : ""} ${plan.tightIcons ? "is-tight" : ""}`}
        data-testid="capsule-toolbar"
      >
        {plan.showAiBadge ? (
          <span className="ov-capsule-ai-chip" title={latestAiActivity?.detail || latestAiActivity?.title}>
            <Sparkles size={10} />
            AI
          </span>
        ) : null}
        <span className="ov-capsule-time-chip" title={zh ? `今日专注 ${d}` : `Focused ${d}`}>
          <span className="ov-capsule-time-dot" />
          {plan.showDurationPrefix ? <span>{zh ? "今日" : "Today"}</span> : null}
          <span>{d}</span>
        </span>
        {carousel.length > 1 ? (
          <span className="ov-capsule-pair">
            <IconButton title="Previous task" onClick={() => step(-1)}>
              <ChevronLeft size={iconSize} />
            </IconButton>
            <IconButton title="Next task" onClick={() => step(1)}>
              <ChevronRight size={iconSize} />
            </IconButton>
          </span>
        ) : null}
        <IconButton
          title={running ? t.pauseFocusTitle : t.resumeFocusTitle}
          onClick={() => void props.onToggleFocus(task.id)}
        >
          {running ? <Pause size={iconSize} /> : <Play size={iconSize} />}
        </IconButton>
        <IconButton title={t.completeTitle} className="ov-capsule-complete-btn" onClick={() => completeTask(task)}>
          <Check size={iconSize} />
        </IconButton>
        {plan.showSubtasksButton ? (
          <IconButton
            title={plan.showSubtaskCount ? t.subtasksTitle : `${t.subtasksTitle} (${subtasksDone}/${subtasks.length})`}
            onClick={() => (subtaskPanel ? closeSubtaskPanelAnimated() : setSubtaskPanel(true))}
          >
            <ListChecks size={iconSize} />
            {plan.showSubtaskCount ? <span>{`${subtasksDone}/${subtasks.length}`}</span> : null}
          </IconButton>
        ) : null}
        {plan.showFocusStateBadge ? (
          <button
            type="button"
            className={`ov-capsule-state-badge ${stateBadgeStyle}`}
            title={zh ? "切换状态" : "Switch state"}
            onClick={() => void props.onSetFocusState(task.id, nextFocusState(focusState))}
          >
            {capsuleFocusStateLabel(focusState, locale, t.stateFocusingShort, plan.compactFocusStateLabel)}
          </button>
        ) : null}
        {plan.showSourceButton ? (
          <IconButton title={t.jumpSourceTitle(task.sourceApp)} onClick={() => void props.onJumpToSource(task.id)}>
            <ArrowUpRight size={iconSize} />
          </IconButton>
        ) : null}
        {plan.showNoteUrlButton && link ? (
          <IconButton title={t.openNoteUrlTitle} onClick={() => void BackendApi.openExternalUrl(link)}>
            <ExternalLink size={iconSize} />
          </IconButton>
        ) : null}
        {dockButtons}
      </div>
    ) : null;

  const peekStyle: CSSProperties = dock.peeking
    ? {
        borderColor: "rgba(245, 158, 11, 0.45)",
        backgroundImage: "linear-gradient(96deg, rgba(245, 158, 11, 0.14), transparent 62%)",
      }
    : { borderColor: accent.border, backgroundImage: `linear-gradient(96deg, ${accent.soft}, transparent 58%)` };
  const dotColor = (item: Task) =>
    item.focusState === "needs_attention"
      ? "var(--ov-emerald)"
      : item.focusState === "waiting"
        ? "var(--ov-indigo)"
        : item.focusStartedAt !== null
          ? priorityColor(item.priority).color
          : "var(--ov-text-3)";

  return (
    <div {...rootProps} {...hoverHandlers}>
      {dock.toolbarSide === "top" ? (toolbar ?? dragRoom) : null}
      <div
        className={[
          "ov-capsule-pill ov-capsule-focused glass-capsule",
          pillAnimation,
          dock.peeking ? "ov-peek-care-glow" : "",
          focusState === "needs_attention" ? "ov-attention-pulse" : "",
          aiPulse ? "ov-capsule-ai-pulse" : "",
        ].join(" ")}
        data-dock-edge={dock.dockEdge}
        data-testid="capsule-focused"
        style={{ ...pillBox, ...peekStyle }}
        {...pillPointer}
        onContextMenu={(event) => {
          event.preventDefault();
          setSwitchMenu(false);
          if (subtaskPanel) closeSubtaskPanelAnimated();
          else setSubtaskPanel(true);
        }}
        onWheel={(event) => {
          if (carousel.length < 2) return;
          event.preventDefault();
          event.stopPropagation();
          step(event.deltaY > 0 ? 1 : -1);
        }}
        onClick={(event) => {
          if ((event.target as Element).closest?.("button, input")) return;
          if (subtaskPanel) closeSubtaskPanelAnimated();
        }}
      >
        <div
          key={task.id}
          className={`ov-capsule-title-area ov-carousel-${direction}`}
          title={task.attentionMessage || task.title}
          {...titleClicks(
            () => {
              dismissHint();
              closeSubtaskPanelNow();
              setSwitchMenu((open) => !open);
            },
            () => {
              setSwitchMenu(false);
              dock.expandToPanel();
            },
          )}
        >
          {prefs.petMode === "both" ? (
            <PetAvatar variant={prefs.petVariant} mood={mood} locale={locale} size={20} focusedSec={todayFocusedSec} />
          ) : (
            <FocusStateIndicator focusState={focusState} isRunning={running} size="sm" accentColor={accent.color} />
          )}
          {showSquadBadge ? (
            <span
              className={`ov-capsule-squad ${squad.pendingApprovalCount > 0 ? "is-waiting" : ""}`}
              title={squad.primary ? `${squad.primary.repo} · ${squad.primary.stage}` : undefined}
              data-testid="capsule-squad"
            >
              {sizeKey !== "compact" && squad.pendingApprovalCount === 0
                ? squad.visibleDots.map((colour, i) => (
                    <span key={i} className="ov-capsule-squad-dot" style={{ background: colour }} />
                  ))
                : null}
              {squad.pendingApprovalCount > 0
                ? zh
                  ? `${squad.pendingApprovalCount} 待审`
                  : `${squad.pendingApprovalCount} Wait`
                : `${squad.activeCount} AI`}
            </span>
          ) : null}
          <span className="ov-capsule-title">
            {focusState === "needs_attention" && task.attentionMessage ? task.attentionMessage : task.title}
          </span>
        </div>
        {focusState === "needs_attention" && source ? (
          <IconButton
            title={t.jumpSourceTitle(task.sourceApp)}
            className="ov-capsule-source-btn"
            onClick={() => void props.onJumpToSource(task.id)}
          >
            <ArrowUpRight size={12} />
          </IconButton>
        ) : null}
        {carousel.length > 1 ? (
          <span className="ov-capsule-dots" title={zh ? "切换任务" : "Switch task"} data-testid="capsule-dots">
            {carousel.map((item) => (
              <button
                key={item.id}
                type="button"
                className={`ov-capsule-carousel-dot ${item.id === task.id ? "is-current" : ""}`}
                aria-label={item.title}
                style={{ background: dotColor(item) }}
                onClick={(event) => {
                  event.stopPropagation();
                  selectTask(item);
                }}
              />
            ))}
          </span>
        ) : subtasks.length > 0 ? (
          <button
            type="button"
            className="ov-capsule-chip-btn"
            title={t.openSubtasksTitle}
            onClick={(event) => {
              event.stopPropagation();
              if (subtaskPanel) closeSubtaskPanelAnimated();
              else setSubtaskPanel(true);
            }}
          >
            {`${subtasksDone}/${subtasks.length}`}
          </button>
        ) : null}
        <TaskProgressRail
          task={task}
          isUrgent={isUrgent(task)}
          accentColor={accent.color}
          suppressAmbientShimmer={prefs.petMode === "both"}
        />
      </div>
      {dock.toolbarSide === "bottom" ? toolbar : null}
      {dock.peeking ? (
        <div className="ov-capsule-peek-card" data-testid="capsule-peek">
          <span className="ov-capsule-peek-badge">{zh ? "探个头" : "Peek"}</span>
          <span className="ov-capsule-peek-line">{dock.careLine || capsuleCareLine(todayFocusedSec, locale)}</span>
          <span className="ov-capsule-peek-bar ov-peek-countdown-55" />
        </div>
      ) : null}
      {!switchMenu && !focusListShown && !subtaskPanel ? hintRow : null}
      {switchMenu ? (
        <div
          className="ov-capsule-popover ov-capsule-popover-enter ov-capsule-switch-menu"
          data-testid="capsule-switch-menu"
          // The gap above it is part of the room.
          style={{ maxHeight: Math.max(0, dock.roomBelow - 4) }}
        >
          {subtasks.length > 0 ? (
            <>
              <div className="ov-capsule-popover-head">
                <span>
                  {zh ? `当前步骤 (${subtasksDone}/${subtasks.length})` : `Steps (${subtasksDone}/${subtasks.length})`}
                </span>
                <button
                  type="button"
                  className="ov-capsule-link-btn"
                  onClick={() => {
                    setSwitchMenu(false);
                    setSubtaskPanel(true);
                  }}
                >
                  {zh ? "管理步骤" : "Manage"}
                </button>
              </div>
              {subtasks.slice(0, 3).map((sub) => (
                <button
                  key={sub.id}
                  type="button"
                  className={`ov-capsule-row ov-capsule-step-row ${sub.completed ? "is-done" : ""}`}
                  onClick={() => void props.onToggleSubtask(sub.id)}
                >
                  <span className={`ov-capsule-round-check ${sub.completed ? "is-done" : ""}`} />
                  <span className="ov-capsule-row-title">{sub.title}</span>
                </button>
              ))}
            </>
          ) : null}
          <div className="ov-capsule-popover-head">
            <span>{zh ? "快切专注任务" : "Quick Switch Task"}</span>
            <IconButton title={zh ? "关闭" : "Close"} onClick={() => setSwitchMenu(false)}>
              <X size={10} />
            </IconButton>
          </div>
          {switchList.length === 0 ? (
            <div className="ov-capsule-empty">{zh ? "今日暂无其他待办任务" : "No other pending tasks today"}</div>
          ) : (
            switchList.map((item) => (
              <button
                key={item.id}
                type="button"
                className="ov-capsule-row"
                onClick={() => {
                  selectTask(item);
                  setSwitchMenu(false);
                }}
              >
                <span
                  className="ov-capsule-dot"
                  style={{
                    background: item.isFocused
                      ? "var(--ov-accent)"
                      : item.priority === "P0"
                        ? "var(--ov-rose)"
                        : "var(--ov-text-3)",
                  }}
                />
                <span className="ov-capsule-row-title">{item.title}</span>
                <span className="ov-capsule-row-action">
                  {item.isFocused ? (zh ? "切换" : "Switch") : zh ? "开始" : "Start"}
                </span>
              </button>
            ))
          )}
          <button
            type="button"
            className="ov-capsule-chip-btn ov-capsule-open-panel"
            onClick={() => {
              setSwitchMenu(false);
              dock.expandToPanel();
            }}
          >
            {zh ? "展开主面板" : "Open Main Panel"}
          </button>
        </div>
      ) : null}
      {focusListShown ? (
        <div className="ov-capsule-popover ov-capsule-focus-list" data-testid="capsule-focus-list">
          {carousel.map((item) => {
            const itemRunning = item.focusStartedAt !== null;
            return (
              <div
                key={item.id}
                className={`ov-capsule-focus-row ${item.id === task.id ? "is-current" : ""} ${
                  item.focusState === "needs_attention" ? "is-attention" : ""
                }`}
              >
                <button type="button" className="ov-capsule-focus-title" onClick={() => selectTask(item)}>
                  <FocusStateIndicator focusState={item.focusState} isRunning={itemRunning} size="sm" />
                  <span>{item.title}</span>
                </button>
                {taskHasSource(item) ? (
                  <IconButton
                    title={t.jumpSourceTitle(item.sourceApp)}
                    onClick={() => void props.onJumpToSource(item.id)}
                  >
                    <ArrowUpRight size={11} />
                  </IconButton>
                ) : null}
                <IconButton title={itemRunning ? t.pause : t.resume} onClick={() => void props.onToggleFocus(item.id)}>
                  {itemRunning ? <Pause size={11} /> : <Play size={11} />}
                </IconButton>
                <IconButton title={t.complete} onClick={() => completeTask(item)}>
                  <Check size={11} />
                </IconButton>
                <IconButton title={t.unfocus} onClick={() => void props.onStopFocus(item.id)}>
                  <X size={11} />
                </IconButton>
              </div>
            );
          })}
        </div>
      ) : null}
      {subtaskPanel && !focusListShown ? (
        <div
          className={`ov-capsule-popover ${subtaskClosing ? "ov-capsule-popover-exit" : "ov-capsule-popover-enter"}`}
          data-testid="capsule-subtasks"
        >
          <div className="ov-capsule-popover-head">
            <span>{t.subtaskProgressTitle(subtasksDone, subtasks.length)}</span>
            <IconButton title={t.collapseSubtasksTitle} onClick={closeSubtaskPanelAnimated}>
              <X size={10} />
            </IconButton>
          </div>
          <div className="ov-capsule-subtask-list" ref={subtaskListRef}>
            {subtasks.length === 0 ? <div className="ov-capsule-empty">{t.noSubtasksHint}</div> : null}
            {subtasks.map((sub) => (
              <button
                key={sub.id}
                type="button"
                className={`ov-capsule-row ${sub.completed ? "is-done" : ""}`}
                onClick={() => {
                  if (!sub.completed) {
                    setPoppedSubtask(sub.id);
                    timers.start("checkPop", () => setPoppedSubtask(null), CHECK_POP_MS);
                  }
                  void props.onToggleSubtask(sub.id);
                }}
              >
                <span
                  className={`ov-capsule-square-check ${sub.completed ? "is-done" : ""} ${
                    poppedSubtask === sub.id ? "ov-check-pop" : ""
                  }`}
                />
                <span className="ov-capsule-row-title">{sub.title}</span>
              </button>
            ))}
          </div>
          <form
            className="ov-capsule-capture-form"
            onSubmit={(event) => {
              event.preventDefault();
              void submitSubtask();
            }}
          >
            <Plus size={11} />
            <input
              ref={subtaskInputRef}
              className="ov-capsule-input"
              value={subtaskText}
              placeholder={t.addSubtaskPlaceholder}
              onChange={(event) => setSubtaskText(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Enter" && ime.isImeEvent(event)) event.preventDefault();
              }}
              {...ime.imeInputProps}
            />
          </form>
          {subtasks.length > 0 && subtasksDone === subtasks.length ? (
            <div className="ov-capsule-all-done">
              <span>{t.allSubtasksDone}</span>
              <button type="button" className="ov-capsule-chip-btn is-primary" onClick={() => completeTask(task)}>
                {t.completeMainTask}
              </button>
            </div>
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
