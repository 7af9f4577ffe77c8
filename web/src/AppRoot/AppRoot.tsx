// The page of the main window: owns the day's snapshot, reloads it when the native side says
// something changed, runs the plan tick, and hands everything to the panel or the capsule.
// Each concern lives in a hook of its own beside this file; this component joins them.
import { Suspense, useCallback, useMemo, useState } from "react";
import type { Settings } from "../records";
import { BackendApi, type BackendApiClient } from "../lib/backendApi";
import { getStrings, resolveLocale } from "../i18n/strings";
import { ModeDrawnReport } from "./ModeDrawnReport";
import { RootNotice } from "./RootNotice";
import { todayFocusedSeconds } from "./services";
import { useAiActivityActions } from "./useAiActivityActions";
import { useAiActivityFeed } from "./useAiActivityFeed";
import { useAiAmbientFeedback } from "./useAiAmbientFeedback";
import { useLiveClock } from "./useLiveClock";
import { useNativeEvents } from "./useNativeEvents";
import { useOnboardingSeed } from "./useOnboardingSeed";
import { usePresentationDnd } from "./usePresentationDnd";
import { useRecentDeleted } from "./useRecentDeleted";
import { useReminders } from "./useReminders";
import { applyOpacityVariables, useSnapshotLoader } from "./useSnapshotLoader";
import { useTaskActions } from "./useTaskActions";
import { useTimedNotice } from "./useTimedNotice";
import { useUndoNotice } from "./useUndoNotice";
import { useWindowMode } from "./useWindowMode";
import { CapsuleView, MainPanel } from "./views";
import type { CapsuleViewProps, MainPanelProps } from "./viewProps";
import "./AppRoot.css";

const ERROR_NOTICE_MS = 3000;

export interface AppRootProps {
  /** The command client; tests hand in one of their own. */
  api?: BackendApiClient;
}

export default function AppRoot({ api = BackendApi }: AppRootProps) {
  const errorNotice = useTimedNotice<string>(ERROR_NOTICE_MS);
  const showError = errorNotice.show;
  const undo = useUndoNotice(showError);
  const loader = useSnapshotLoader(api, showError);
  const { snapshot, reload } = loader;

  const [clickThrough, setClickThrough] = useState(false);
  const dnd = usePresentationDnd(api);
  const mode = useWindowMode(api, loader);
  const now = useLiveClock(snapshot);
  const recent = useRecentDeleted();

  const locale = resolveLocale(snapshot?.settings.language);
  const strings = useMemo(() => getStrings(locale), [locale]);
  const aiAmbientFeedback = useAiAmbientFeedback();
  const feed = useAiActivityFeed(locale, aiAmbientFeedback);
  const aiActions = useAiActivityActions(api, loader, feed, locale);

  const actions = useTaskActions({
    api,
    loader,
    locale,
    showError,
    showUndo: undo.show,
    rememberDeleted: recent.remember,
    forgetDeleted: recent.forget,
    isDndOn: dnd.isDndOn,
  });

  const reminders = useReminders({
    api,
    snapshot,
    snapshotRef: loader.snapshotRef,
    locale,
    presentationDnd: dnd.presentationDnd,
    reload,
    showError,
    onToggleFocus: actions.onToggleFocus,
    onDeferToNextHour: actions.onDeferToNextHour,
  });

  useNativeEvents({
    reload,
    onAiActivity: feed.addActivity,
    onAttentionPulse: reminders.onAttentionPulse,
    onClickThrough: setClickThrough,
    onPresentationDnd: dnd.setPresentationDnd,
    onReminderPopupAction: reminders.onReminderPopupAction,
    onWindowMode: mode.followNativeMode,
  });

  useOnboardingSeed(api, snapshot, locale, reload, showError);

  const onSaveSettings = useCallback(
    async (settings: Settings) => {
      applyOpacityVariables(settings);
      await api.saveSettings(settings);
      await reload();
    },
    [api, reload],
  );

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
    onDismissPeriodic: reminders.onDismissPeriodic,
    onSnoozePeriodic: reminders.onSnoozePeriodic,
    onDismissTaskAlert: reminders.onDismissTaskAlert,
    onFocusAlertTask: reminders.onFocusAlertTask,
    onDeferAlertTask: reminders.onDeferAlertTask,
    onToggleFocus: actions.onToggleFocus,
    onStopFocus: actions.onStopFocus,
    onToggleSubtask: actions.onToggleSubtask,
    onUpdateEstimate: actions.onUpdateEstimate,
    onSetFocusState: actions.onSetFocusState,
    onJumpToSource: actions.onJumpToSource,
  };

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
      activePeriodicReminder: reminders.activePeriodic,
      activeTaskAlert: reminders.activeTaskAlert,
      latestAiActivity: feed.activities[0] ?? null,
      onExpandPanel: () => mode.switchMode("panel"),
      onToggleComplete: actions.onToggleComplete,
      onUndoComplete: actions.onUndoComplete,
      onAddSubtask: actions.onAddSubtask,
      onQuickCreateAndFocus: actions.onQuickCreateAndFocus,
    };
    return (
      <div className={`ov-root-content ${mode.exitClass}`}>
        <Suspense fallback={null}>
          <CapsuleView {...capsuleProps} />
          <ModeDrawnReport api={api} mode="capsule" shapeLeft={mode.shapeLeft} />
        </Suspense>
      </div>
    );
  }

  const panelProps: MainPanelProps = {
    ...shared,
    api,
    onShowError: showError,
    snapshot,
    todayFocusedSec: focusedSec,
    locale,
    clickThrough,
    activePeriodicReminder: reminders.activePeriodic,
    activeTaskAlert: reminders.activeTaskAlert,
    aiActivities: feed.activities,
    activeAiRibbon: feed.ribbon,
    aiHighlightedTaskIds: feed.highlighted,
    onDismissAiRibbon: feed.dismissRibbon,
    onPauseAiRibbon: feed.pauseRibbon,
    onUndoAiActivity: aiActions.onUndoAiActivity,
    onSimulateAiActivity: aiActions.onSimulateAiActivity,
    onPreviewPeriodic: reminders.onPreviewPeriodic,
    onPreviewTaskAlert: reminders.onPreviewTaskAlert,
    onRefresh: reload,
    onSaveSettings,
    onCollapseCapsule: () => mode.switchMode("capsule"),
    onToggleCompleteWithUndo: actions.onToggleCompleteWithUndo,
    presentationDnd: dnd.presentationDnd,
    onTogglePresentationDnd: dnd.onTogglePresentationDnd,
    onClearOnboardingTasks: actions.onClearOnboardingTasks,
    onReplayOnboardingTasks: actions.onReplayOnboardingTasks,
    recentDeletedTasks: recent.recentDeleted,
    onRestoreDeletedTask: actions.onRestoreDeletedTask,
    onSoftDeleteWithUndo: actions.onSoftDeleteWithUndo,
    onAddToFocusQueue: actions.onAddToFocusQueue,
    onReorderSubtasks: actions.onReorderSubtasks,
  };

  return (
    <>
      <div className={`ov-root-content ${mode.exitClass}`}>
        <Suspense fallback={null}>
          <MainPanel {...panelProps} />
          <ModeDrawnReport api={api} mode="panel" shapeLeft={mode.shapeLeft} />
        </Suspense>
      </div>
      <RootNotice
        error={errorNotice.notice}
        undo={undo.notice}
        undoHovered={undo.hovered}
        undoLabel={strings.app.undo}
        onUndo={undo.onUndo}
        onSeen={undo.seen}
        onPointerEnter={undo.onPointerEnter}
        onPointerLeave={undo.onPointerLeave}
      />
    </>
  );
}
