// The page of the main window: owns the day's snapshot, reloads it when the native side says
// something changed, runs the plan tick, and hands everything to the panel or the capsule.
import { Suspense, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Sprout } from "lucide-react";
import type { PeriodicReminder, ReminderPopupAction, Settings } from "../records";
import { BackendApi, type BackendApiClient } from "../lib/backendApi";
import { errorText } from "../lib/errorText";
import { prefersReducedMotion } from "../lib/motion";
import { isNativeShell, listen, type Unlisten } from "../lib/nativeBridge";
import { PREVIEW_UPDATED_EVENT } from "../lib/previewStore";
import { getStrings, resolveLocale } from "../i18n/strings";
import { seedOnboardingIfNeeded } from "./onboarding";
import {
  isRemindersMuted,
  loadAppearancePrefs,
  playAlertChime,
  setDndSuppressed,
  subscribeAppearance,
  todayFocusedSeconds,
  type PeriodicRuleState,
} from "./services";
import { useAiActivityFeed, type AiActivityInput } from "./useAiActivityFeed";
import { usePlanTick } from "./usePlanTick";
import { useRecentDeleted } from "./useRecentDeleted";
import { applyOpacityVariables, useSnapshotLoader } from "./useSnapshotLoader";
import { useTaskActions, type UndoNotice } from "./useTaskActions";
import { useTimedNotice } from "./useTimedNotice";
import { CapsuleView, MainPanel } from "./views";
import type { ActiveTaskAlert, AiActivityEntry, CapsuleViewProps, MainPanelProps } from "./viewProps";
import "./AppRoot.css";

const ERROR_NOTICE_MS = 3000;
const UNDO_NOTICE_MS = 3600;
const PREVIEW_BANNER_MS = 6000;
const SNOOZE_MS = 10 * 60_000;
const CLOCK_MS = 60_000;

type Transition = "to-capsule" | "to-panel" | null;

function pageStorage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

export interface AppRootProps {
  /** The command client; tests hand in one of their own. */
  api?: BackendApiClient;
}

export default function AppRoot({ api = BackendApi }: AppRootProps) {
  const errorNotice = useTimedNotice<string>(ERROR_NOTICE_MS);
  const undoNotice = useTimedNotice<UndoNotice>(UNDO_NOTICE_MS);
  const [undoHovered, setUndoHovered] = useState(false);
  const showError = errorNotice.show;
  const loader = useSnapshotLoader(api, showError);
  const { snapshot, reload } = loader;

  const [clickThrough, setClickThrough] = useState(false);
  const [presentationDnd, setPresentationDnd] = useState(false);
  const presentationDndRef = useRef(false);
  presentationDndRef.current = presentationDnd;
  const [transition, setTransition] = useState<Transition>(null);
  const switching = useRef(false);

  const [activePeriodic, setActivePeriodic] = useState<PeriodicReminder | null>(null);
  const [activeTaskAlert, setActiveTaskAlert] = useState<ActiveTaskAlert | null>(null);
  const periodicStates = useRef(new Map<string, PeriodicRuleState>());
  const raisedAlertKeys = useRef(new Set<string>());
  const bannerTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const activePeriodicRef = useRef(activePeriodic);
  activePeriodicRef.current = activePeriodic;

  const [aiAmbientFeedback, setAiAmbientFeedback] = useState(() => loadAppearancePrefs().aiAmbientFeedback !== false);
  const [now, setNow] = useState(() => new Date());
  const recent = useRecentDeleted();

  const locale = resolveLocale(snapshot?.settings.language);
  const strings = useMemo(() => getStrings(locale), [locale]);
  const feed = useAiActivityFeed(locale, aiAmbientFeedback);

  const actions = useTaskActions({
    api,
    loader,
    locale,
    showError,
    showUndo: undoNotice.show,
    rememberDeleted: recent.remember,
    forgetDeleted: recent.forget,
    isDndOn: () => presentationDndRef.current,
  });

  // ---- native events, or the preview store's writes ----
  const eventHandlers = useRef({
    addActivity: feed.addActivity,
    onPopupAction: (_action: ReminderPopupAction) => {},
    pulse: () => {},
  });
  eventHandlers.current.addActivity = feed.addActivity;
  eventHandlers.current.pulse = () => {
    const settings = loader.snapshotRef.current?.settings;
    if (!presentationDndRef.current && settings?.soundEnabled && !isRemindersMuted(settings, new Date())) playAlertChime();
  };
  eventHandlers.current.onPopupAction = (payload) => {
    if (!payload || payload.isPreview) return;
    if (payload.kind === "periodic") {
      const at = Date.now();
      periodicStates.current.set(payload.id, {
        ...periodicStates.current.get(payload.id),
        lastResetAt: at,
        snoozedUntil: payload.action === "snooze_10m" ? at + SNOOZE_MS : null,
      });
      setActivePeriodic(null);
    } else if (payload.kind === "task") {
      setActiveTaskAlert(null);
      if (payload.action === "focus_task" || payload.action === "defer_1h") void reload();
    }
  };

  useEffect(() => {
    if (!isNativeShell()) {
      const onUpdated = () => void reload();
      window.addEventListener(PREVIEW_UPDATED_EVENT, onUpdated);
      return () => window.removeEventListener(PREVIEW_UPDATED_EVENT, onUpdated);
    }
    let stopped = false;
    const unlisteners: Unlisten[] = [];
    const on = <T,>(name: string, handler: (payload: T) => void) => {
      listen<T>(name, (event) => handler(event.payload))
        .then((unlisten) => (stopped ? unlisten() : unlisteners.push(unlisten)))
        .catch(() => {});
    };
    for (const name of ["tasks-updated", "settings-updated", "window-mode-changed"]) on(name, () => void reload());
    on<Partial<AiActivityInput> | null>("ai-activity", (payload) => {
      void reload().then(() => {
        if (payload && typeof payload.title === "string" && payload.title !== "") {
          eventHandlers.current.addActivity(payload as AiActivityInput);
        }
      });
    });
    on("focus-attention-pulse", () => {
      void reload().then(() => eventHandlers.current.pulse());
    });
    on<boolean>("click-through-changed", (payload) => setClickThrough(Boolean(payload)));
    on<boolean>("presentation-dnd-changed", (payload) => setPresentationDnd(Boolean(payload)));
    on<ReminderPopupAction>("reminder-popup-action", (payload) => eventHandlers.current.onPopupAction(payload));
    return () => {
      stopped = true;
      unlisteners.forEach((unlisten) => unlisten());
    };
  }, [reload]);

  useEffect(() => subscribeAppearance((prefs) => setAiAmbientFeedback(prefs.aiAmbientFeedback !== false)), []);

  useEffect(() => {
    setDndSuppressed(presentationDnd);
  }, [presentationDnd]);

  // ---- first run: seeded once per page life, whatever strict mode runs twice ----
  const onboardingChecked = useRef(false);
  useEffect(() => {
    if (!snapshot || onboardingChecked.current) return;
    onboardingChecked.current = true;
    seedOnboardingIfNeeded(api, snapshot, locale, pageStorage())
      .then((seeded) => (seeded ? reload() : undefined))
      .catch((error: unknown) => showError(errorText(error)));
  }, [api, snapshot, locale, reload, showError]);

  // ---- the plan tick and the live clock ----
  usePlanTick({
    snapshot,
    locale,
    activePeriodic,
    presentationDnd,
    raisedAlertKeys: raisedAlertKeys.current,
    periodicStates: periodicStates.current,
    reload,
    setActiveTaskAlert,
    setActivePeriodic,
  });

  const timerRunning = useMemo(
    () =>
      [...(snapshot?.todayTasks ?? []), ...(snapshot?.rolloverTasks ?? [])].some(
        (t) => t.status === "pending" && t.isFocused && t.focusStartedAt,
      ),
    [snapshot],
  );
  useEffect(() => {
    setNow(new Date());
    if (!timerRunning) return;
    const timer = setInterval(() => setNow(new Date()), CLOCK_MS);
    return () => clearInterval(timer);
  }, [snapshot, timerRunning]);

  useEffect(
    () => () => {
      if (bannerTimer.current) clearTimeout(bannerTimer.current);
    },
    [],
  );

  // ---- reminders ----
  const resetActiveRule = useCallback((snoozedUntil: number | null) => {
    if (bannerTimer.current) clearTimeout(bannerTimer.current);
    bannerTimer.current = null;
    const rule = activePeriodicRef.current;
    if (rule) periodicStates.current.set(rule.id, { ...periodicStates.current.get(rule.id), lastResetAt: Date.now(), snoozedUntil });
    setActivePeriodic(null);
  }, []);
  const onDismissPeriodic = useCallback(() => resetActiveRule(null), [resetActiveRule]);
  const onSnoozePeriodic = useCallback(() => resetActiveRule(Date.now() + SNOOZE_MS), [resetActiveRule]);
  const onDismissTaskAlert = useCallback(() => setActiveTaskAlert(null), []);
  const onFocusAlertTask = useCallback(
    async (taskId: string) => {
      setActiveTaskAlert(null);
      await actions.onToggleFocus(taskId);
    },
    [actions],
  );
  const onDeferAlertTask = useCallback(
    async (taskId: string) => {
      setActiveTaskAlert(null);
      await actions.onDeferToNextHour(taskId);
    },
    [actions],
  );

  const showBannerFor = (show: () => void, clear: () => void) => {
    show();
    if (bannerTimer.current) clearTimeout(bannerTimer.current);
    bannerTimer.current = setTimeout(() => {
      bannerTimer.current = null;
      clear();
    }, PREVIEW_BANNER_MS);
  };

  /** Shows a preview in the popup window, or as the in-page banner when there is none. */
  const previewReminder = async (kind: "periodic" | "task", payload: { id: string; title: string; subtitle: string; taskId: string | null }, showBanner: () => void) => {
    if (snapshot?.settings.soundEnabled) playAlertChime();
    if (!isNativeShell()) {
      showBanner();
      return;
    }
    try {
      await api.showReminderPopup({ kind, ...payload, isPreview: true });
    } catch (error) {
      const text = errorText(error);
      showError(locale === "en" ? `Popup preview fallback: ${text}` : `独立提醒窗暂不可用，已切至顶部预览：${text}`);
      showBanner();
    }
  };

  const onPreviewPeriodic = async () => {
    const rule: PeriodicReminder = snapshot?.settings.periodicReminders?.[0] ?? {
      id: "preview-periodic",
      title: strings.app.previewPeriodicTitle,
      intervalMin: 60,
      startTime: "09:00",
      endTime: "18:00",
      weekdaysOnly: true,
      enabled: true,
      quietRanges: [],
    };
    await previewReminder(
      "periodic",
      { id: rule.id, title: rule.title, subtitle: strings.panel.periodicLabel(rule.intervalMin), taskId: null },
      () =>
        showBannerFor(
          () => setActivePeriodic(rule),
          () => setActivePeriodic((current) => (current === rule ? null : current)),
        ),
    );
  };

  const onPreviewTaskAlert = async () => {
    const first = snapshot?.todayTasks.find((t) => t.status === "pending");
    const alert: ActiveTaskAlert = {
      id: "preview-task",
      taskId: first?.id ?? null,
      title: first?.title ?? strings.app.previewDefaultTask,
      subtitle: strings.app.previewTaskBannerSubtitle,
      isPreview: true,
    };
    await previewReminder("task", alert, () =>
      showBannerFor(
        () => setActiveTaskAlert(alert),
        () => setActiveTaskAlert((current) => (current === alert ? null : current)),
      ),
    );
  };

  // ---- window mode ----
  const switchMode = useCallback(
    async (target: "panel" | "capsule") => {
      if (switching.current) return;
      switching.current = true;
      try {
        if (!prefersReducedMotion()) {
          setTransition(target === "capsule" ? "to-capsule" : "to-panel");
          await new Promise((resolve) => setTimeout(resolve, target === "capsule" ? 55 : 50));
        }
        await api.setWindowMode(target);
        const current = loader.snapshotRef.current;
        if (current) loader.setSnapshot({ ...current, settings: { ...current.settings, windowMode: target } });
        setTransition(null);
        await reload();
      } catch {
        // The window keeps its mode; the next reload shows which one it is.
      } finally {
        setTransition(null);
        switching.current = false;
      }
    },
    [api, loader, reload],
  );

  // ---- other operations ----
  const onSaveSettings = useCallback(
    async (settings: Settings) => {
      applyOpacityVariables(settings);
      await api.saveSettings(settings);
      await reload();
    },
    [api, reload],
  );

  const onTogglePresentationDnd = useCallback(async () => {
    const next = !presentationDndRef.current;
    setPresentationDnd(next);
    await api.setPresentationDnd(next);
  }, [api]);

  const onUndoAiActivity = useCallback(
    async (entry: AiActivityEntry) => {
      if (!entry.taskId) return;
      feed.dismissRibbon();
      if (entry.kind === "created") await api.softDeleteTask(entry.taskId);
      else if (entry.kind === "completed") await api.toggleComplete(entry.taskId);
      else return;
      await reload();
    },
    [api, feed, reload],
  );

  const onSimulateAiActivity = useCallback(async () => {
    const titles =
      locale === "en"
        ? ["Draft API changelog notes", "Audit dark mode contrast tokens", "Prepare next release checklist"]
        : ["整理本周接口变更说明", "复核设计稿暗色对比度", "同步下周版本发布清单"];
    const current = loader.snapshotRef.current;
    const title = titles[feed.activities.length % 3];
    const task = await api.createTask({
      title,
      priority: "P1",
      scheduledDate: current?.logicalToday ?? api.getDefaultLogicalToday(),
    });
    await reload();
    feed.addActivity({ kind: "created", taskId: task.id, title: task.title, sourceApp: "MCP" });
  }, [api, feed, loader, locale, reload]);

  // ---- rendering ----
  if (!snapshot) {
    return (
      <div className="ov-root-state">
        <div className="ov-root-card" role="status">
          {loader.loadError === null ? (
            <p>{strings.app.loading}</p>
          ) : (
            <>
              <p className="ov-root-card-title">{strings.app.loadFailed}</p>
              <p className="ov-root-card-error">{loader.loadError}</p>
              <button type="button" onClick={loader.retry}>
                {strings.app.retry}
              </button>
            </>
          )}
        </div>
      </div>
    );
  }

  const focusedSec = todayFocusedSeconds(snapshot, now);
  const shared = {
    onDismissPeriodic,
    onSnoozePeriodic,
    onDismissTaskAlert,
    onFocusAlertTask,
    onDeferAlertTask,
    onToggleFocus: actions.onToggleFocus,
    onStopFocus: actions.onStopFocus,
    onToggleSubtask: actions.onToggleSubtask,
    onUpdateEstimate: actions.onUpdateEstimate,
    onSetFocusState: actions.onSetFocusState,
    onJumpToSource: actions.onJumpToSource,
  };
  const exitClass =
    transition === "to-capsule" ? "ov-mode-exit-to-capsule" : transition === "to-panel" ? "ov-mode-exit-to-panel" : "";

  if (snapshot.settings.windowMode === "capsule") {
    const todayPending = snapshot.todayTasks.filter((t) => t.status === "pending");
    const capsuleProps: CapsuleViewProps = {
      ...shared,
      focusedTasks: todayPending.filter((t) => t.isFocused),
      todayPendingTasks: todayPending,
      todayCompletedCount: snapshot.todayTasks.filter((t) => t.status === "completed").length,
      todayFocusedSec: focusedSec,
      settings: snapshot.settings,
      locale,
      activePeriodicReminder: activePeriodic,
      activeTaskAlert,
      latestAiActivity: feed.activities[0] ?? null,
      onExpandPanel: () => switchMode("panel"),
      onToggleComplete: actions.onToggleComplete,
      onUndoComplete: actions.onUndoComplete,
      onAddSubtask: actions.onAddSubtask,
      onQuickCreateAndFocus: actions.onQuickCreateAndFocus,
    };
    return (
      <div className={`ov-root-content ${exitClass}`}>
        <Suspense fallback={null}>
          <CapsuleView {...capsuleProps} />
        </Suspense>
      </div>
    );
  }

  const panelProps: MainPanelProps = {
    ...shared,
    snapshot,
    todayFocusedSec: focusedSec,
    locale,
    clickThrough,
    activePeriodicReminder: activePeriodic,
    activeTaskAlert,
    aiActivities: feed.activities,
    activeAiRibbon: feed.ribbon,
    aiHighlightedTaskIds: feed.highlighted,
    onDismissAiRibbon: feed.dismissRibbon,
    onPauseAiRibbon: feed.pauseRibbon,
    onUndoAiActivity,
    onSimulateAiActivity,
    onPreviewPeriodic,
    onPreviewTaskAlert,
    onRefresh: reload,
    onSaveSettings,
    onCollapseCapsule: () => switchMode("capsule"),
    onToggleCompleteWithUndo: actions.onToggleCompleteWithUndo,
    presentationDnd,
    onTogglePresentationDnd,
    onClearOnboardingTasks: actions.onClearOnboardingTasks,
    onReplayOnboardingTasks: actions.onReplayOnboardingTasks,
    recentDeletedTasks: recent.recentDeleted,
    onRestoreDeletedTask: actions.onRestoreDeletedTask,
    onSoftDeleteWithUndo: actions.onSoftDeleteWithUndo,
    onAddToFocusQueue: actions.onAddToFocusQueue,
    onReorderSubtasks: actions.onReorderSubtasks,
  };

  const undo = undoNotice.notice;
  return (
    <>
      <div className={`ov-root-content ${exitClass}`}>
        <Suspense fallback={null}>
          <MainPanel {...panelProps} />
        </Suspense>
      </div>
      {errorNotice.notice !== null ? (
        <div className="ov-root-notice ov-root-notice-error" role="alert">
          {errorNotice.notice}
        </div>
      ) : undo ? (
        <div
          key={undo.id}
          className="ov-root-notice ov-root-notice-undo"
          role="status"
          onMouseEnter={() => {
            setUndoHovered(true);
            undoNotice.hold(true);
          }}
          onMouseLeave={() => {
            setUndoHovered(false);
            undoNotice.hold(false);
          }}
        >
          {undo.kind === "complete" ? (
            <span className="ov-root-notice-label">
              <Sprout size={14} aria-hidden="true" />
              <span className="ov-root-plus-one">+1</span>
              {undo.title}
            </span>
          ) : (
            <span className="ov-root-notice-label">{undo.label}</span>
          )}
          <button
            type="button"
            onClick={() => {
              undoNotice.clear();
              setUndoHovered(false);
              undo.action().catch((error: unknown) => showError(errorText(error)));
            }}
          >
            {strings.app.undo}
          </button>
          <span className={`ov-root-notice-rail ${undoHovered ? "ov-paused" : ""}`} key={`${undo.id}-${undoHovered}`} />
        </div>
      ) : null}
    </>
  );
}
