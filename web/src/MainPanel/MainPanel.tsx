// The panel shape of the main window: header, mode banners, then either the settings drawer or
// the tabs with the sort and focus-board switches, the alert banners and the active view; over
// it the ambient popover, the wrap-up dialog, the quick guide and the quick-capture dialog.
import { CalendarDays, Compass, ListTodo } from "lucide-react";
import { Suspense, useCallback, useEffect, useMemo, useState } from "react";
import type { Task } from "../records";
import type { MainPanelProps } from "../AppRoot/viewProps";
import { BackendApi } from "../lib/backendApi";
import { combineDateTime } from "../lib/dates";
import { errorText } from "../lib/errorText";
import { pick } from "../lib/localeText";
import { sortTasks } from "../lib/taskOrder";
import { useDelayedUnmount } from "../lib/useDelayedUnmount";
import { useMinuteClock } from "../lib/useMinuteClock";
import { getStrings } from "../i18n/strings";
import { saveAppearancePrefs } from "../appearance";
import { isRemindersMuted } from "../reminders";
import { shortcutRefusal, useShortcutStatus } from "../shortcuts";
import { petMood } from "../PetCompanion/petLogic";
import { TodayList } from "../TodayList/TodayList";
import { useCardWorkbench } from "../TodayList/useCardWorkbench";
import { useFocusHandlers } from "../TodayList/useFocusHandlers";
import { useInlineAdd } from "../TodayList/useInlineAdd";
import { useLandingMarks } from "../TodayList/useLandingMarks";
import { useRelayOffer } from "../TodayList/useRelayOffer";
import { useStableTasks } from "../TodayList/useStableTasks";
import { useTodaySections } from "../TodayList/useTodaySections";
import { FocusBoard, FocusBoardSwitch } from "./FocusBoard";
import {
  allHostedLoaders,
  AmbientSoundPopover,
  CalendarView,
  ExitRitualModal,
  QuickCaptureModal,
  QuickGuideModal,
  SettingsDrawer,
  TrajectoryView,
} from "./hostedParts";
import { setAmbientKind, setAmbientVolume } from "../ambient";
import { runQuitSequence } from "../ExitRitualModal/quitSequence";
import { AlertBanners, ModeBanners } from "./PanelBanners";
import { PanelHeader } from "./PanelHeader";
import { useAiApiStartError } from "./useAiApiStartError";
import { applyMuteChoice, mergeById, withOtherDayTask, type MuteChoice } from "./panelLogic";
import { useAmbientMirror } from "./useAmbientMirror";
import { useAppearanceMirror } from "./useAppearanceMirror";
import { useHistoryTasks } from "./useHistoryTasks";
import { usePreloadHostedParts } from "./usePreloadHostedParts";
import { useQuickCaptureKey } from "./useQuickCaptureKey";
import { useTabIndicator } from "./useTabIndicator";
import "./MainPanel.css";

export type PanelTab = "today" | "calendar" | "trajectory";

/** What the quick-capture dialog hands back for a captured line. */
export interface CaptureResult {
  title: string;
  priority?: string | null;
  estimatedMin?: number | null;
  startAt?: string | null;
  dueAt?: string | null;
  scheduledDate: string;
  recurrence?: string | null;
  focusImmediately?: boolean;
}

const ignore = () => {};

export default function MainPanel(props: MainPanelProps) {
  const { snapshot, locale } = props;
  const api = props.api ?? BackendApi;
  const showError = props.onShowError ?? ignore;
  const settings = snapshot.settings;
  const { logicalToday } = snapshot;
  const todayTasks = useStableTasks(snapshot.todayTasks);
  const strings = getStrings(locale);

  const [settingsOpen, setSettingsOpen] = useState(false);
  const [guideOpen, setGuideOpen] = useState(false);
  const [exitOpen, setExitOpen] = useState(false);
  const [ambientOpen, setAmbientOpen] = useState(false);
  const [aiPopoverOpen, setAiPopoverOpen] = useState(false);
  const [muteMenuOpen, setMuteMenuOpen] = useState(false);
  const [captureOpen, setCaptureOpen] = useState(false);
  const [tab, setTab] = useState<PanelTab>("today");
  const [boardOpen, setBoardOpen] = useState(false);
  const [otherDayTasks, setOtherDayTasks] = useState<Task[]>([]);
  const appearance = useAppearanceMirror();
  const aiStartError = useAiApiStartError(api, settings);
  const ambient = useAmbientMirror();

  const guide = useDelayedUnmount(guideOpen);
  const exit = useDelayedUnmount(exitOpen);
  const capture = useDelayedUnmount(captureOpen);

  const rememberOtherDay = useCallback((task: Task) => setOtherDayTasks((list) => withOtherDayTask(list, task)), []);
  const history = useHistoryTasks(api, tab, snapshot.todayTasks, snapshot.rolloverTasks, (loaded) => {
    const ids = new Set(loaded.map((t) => t.id));
    setOtherDayTasks((list) => (list.some((t) => ids.has(t.id)) ? list.filter((t) => !ids.has(t.id)) : list));
  });

  // Cards turn overdue and the smart order moves with the clock while the panel is shown.
  const now = useMinuteClock(todayTasks.some((t) => t.status === "pending" && t.dueAt));
  const pendingToday = useMemo(
    () =>
      sortTasks(
        todayTasks.filter((t) => t.status === "pending"),
        settings.sortMode,
        now,
      ),
    [todayTasks, settings.sortMode, now],
  );
  const completedToday = useMemo(() => todayTasks.filter((t) => t.status === "completed"), [todayTasks]);
  const focused = useMemo(() => pendingToday.filter((t) => t.isFocused), [pendingToday]);
  const calendarTasks = useMemo(
    () => mergeById(otherDayTasks, history, snapshot.upcomingTasks ?? [], snapshot.rolloverTasks, snapshot.todayTasks),
    [otherDayTasks, history, snapshot.upcomingTasks, snapshot.rolloverTasks, snapshot.todayTasks],
  );
  const trajectoryTasks = useMemo(
    () => mergeById(history, snapshot.rolloverTasks, snapshot.todayTasks),
    [history, snapshot.rolloverTasks, snapshot.todayTasks],
  );
  const remindersMuted = isRemindersMuted(settings, new Date());
  const aiHighlighted = useMemo(() => new Set(props.aiHighlightedTaskIds), [props.aiHighlightedTaskIds]);

  const landing = useLandingMarks();
  const relay = useRelayOffer();
  const sections = useTodaySections();
  const handlers = useFocusHandlers({
    pendingToday,
    markLanding: landing.markLanding,
    offerRelay: relay.offer,
    clearRelay: relay.clear,
    onToggleFocus: props.onToggleFocus,
    onAddToFocusQueue: props.onAddToFocusQueue,
    onStopFocus: props.onStopFocus,
    onToggleCompleteWithUndo: props.onToggleCompleteWithUndo,
    onRestoreDeletedTask: props.onRestoreDeletedTask,
  });
  const workbench = useCardWorkbench({
    api,
    logicalToday,
    sortMode: settings.sortMode,
    todayTasks: snapshot.todayTasks,
    onRefresh: props.onRefresh,
    showError,
    rememberOtherDay,
  });
  const form = useInlineAdd({
    api,
    logicalToday,
    rolloverHour: settings.rolloverHour,
    locale,
    onRefresh: props.onRefresh,
    showError,
    rememberOtherDay,
  });
  const highlightedIds = useMemo(
    () => new Set([...props.aiHighlightedTaskIds, ...landing.landingIds]),
    [props.aiHighlightedTaskIds, landing.landingIds],
  );

  // The offer stands only while nothing is in focus.
  const { offerId, clear: clearRelay } = relay;
  useEffect(() => {
    if (offerId && focused.length > 0) clearRelay();
  }, [offerId, focused.length, clearRelay]);

  useQuickCaptureKey(() => setCaptureOpen((open) => !open));
  const shortcutStatus = useShortcutStatus(api);
  usePreloadHostedParts(allHostedLoaders);
  const tabs = useTabIndicator<PanelTab>(tab, settingsOpen, locale);

  const save = (next: typeof settings) =>
    void props.onSaveSettings(next).catch((e: unknown) => showError(errorText(e)));
  const onMute = (choice: MuteChoice) => save(applyMuteChoice(settings, choice, new Date()));

  const onConfirmQuit = () =>
    runQuitSequence(focused, {
      stopAmbient: () => setAmbientKind("off"),
      pauseFocus: (id) => api.toggleFocus(id),
      quitApp: () => api.quitApp(),
    });

  const createElsewhere = async (input: Parameters<typeof api.createTask>[0]) => {
    const created = await api.createTask(input);
    if (created.scheduledDate !== logicalToday) rememberOtherDay(created);
    await props.onRefresh();
    return created;
  };
  const onCapture = async (result: CaptureResult) => {
    let created;
    try {
      created = await createElsewhere({
        title: result.title,
        priority: result.priority,
        estimatedMin: result.estimatedMin,
        startAt: result.startAt,
        dueAt: result.dueAt,
        scheduledDate: result.scheduledDate,
        recurrence: result.recurrence ?? null,
      });
    } catch (error) {
      showError(errorText(error));
      // The dialog keeps the typed line when nothing was created.
      throw error;
    }
    if (result.focusImmediately && created.scheduledDate === logicalToday) await props.onToggleFocus(created.id);
  };
  const onQuickAddForDate = async (date: string, title: string, kind: string) => {
    try {
      await createElsewhere({
        title,
        priority: "P2",
        scheduledDate: date,
        startAt: kind === "start" ? combineDateTime(date, "09:00") : null,
        dueAt: kind === "due" ? combineDateTime(date, "18:00") : null,
      });
    } catch (error) {
      showError(errorText(error));
      // The calendar keeps the typed title when nothing was created.
      throw error;
    }
  };
  const onRestoreTask = async (task: Task) => {
    try {
      await api.setTaskCompleted(task.id, false);
      await props.onRefresh();
    } catch (error) {
      showError(errorText(error));
    }
  };

  const starterGuide =
    tab === "today" &&
    snapshot.todayTasks.some((t) => !t.deletedAt && t.status === "pending" && t.sourceApp === "onboarding");
  const mood = petMood({
    isFocusing: focused.some((t) => t.focusStartedAt),
    hasReminder: Boolean(props.activePeriodicReminder || props.activeTaskAlert),
    allDoneToday: pendingToday.length === 0 && completedToday.length > 0,
  });
  const tabButton = (key: PanelTab, icon: React.ReactNode, label: string, title?: string) => (
    <button
      key={key}
      ref={tabs.register(key)}
      type="button"
      role="tab"
      aria-selected={tab === key}
      title={title}
      className={`ov-tab ${tab === key ? (key === "trajectory" ? "ov-tab-active ov-text-accent" : "ov-tab-active") : ""}`}
      onClick={() => setTab(key)}
    >
      {icon}
      {label}
    </button>
  );

  return (
    <div className="ov-panel" data-testid="main-panel">
      <div id="ov-main-panel-card" className="ov-panel-card glass-surface">
        <PanelHeader
          locale={locale}
          settings={settings}
          clickThrough={props.clickThrough}
          remindersMuted={remindersMuted}
          presentationDnd={props.presentationDnd}
          showPet={appearance.petMode !== "off" && !props.presentationDnd}
          petVariant={appearance.petVariant}
          petMood={mood}
          todayFocusedSec={props.todayFocusedSec}
          aiActivities={props.aiActivities}
          aiStartError={aiStartError}
          ribbonShown={props.activeAiRibbon !== null}
          showClickThroughLock={appearance.enableClickThroughLock}
          resolvedDark={appearance.isDark}
          themeMode={appearance.mode}
          ambientActive={ambient.kind !== "off"}
          ambientPlaying={ambient.kind !== "off" && !ambient.mutedByDnd}
          aiPopoverOpen={aiPopoverOpen}
          muteMenuOpen={muteMenuOpen}
          ambientOpen={ambientOpen}
          settingsOpen={settingsOpen}
          exitOpen={exitOpen}
          onToggleAiPopover={() => {
            setMuteMenuOpen(false);
            setAiPopoverOpen((open) => !open);
          }}
          onCloseAiPopover={() => setAiPopoverOpen(false)}
          onUndoAiActivity={(activity) =>
            void props.onUndoAiActivity(activity).catch((e: unknown) => showError(errorText(e)))
          }
          onToggleMuteMenu={() => {
            setAiPopoverOpen(false);
            setMuteMenuOpen((open) => !open);
          }}
          onCloseMuteMenu={() => setMuteMenuOpen(false)}
          onMute={onMute}
          onOpenQuickCapture={() => setCaptureOpen(true)}
          onToggleClickThrough={() => void api.setClickThrough(!props.clickThrough).catch(ignore)}
          onToggleAmbient={() => setAmbientOpen((open) => !open)}
          onToggleTheme={() => saveAppearancePrefs({ mode: appearance.isDark ? "light" : "dark" })}
          onSystemTheme={() => saveAppearancePrefs({ mode: "system" })}
          onToggleSettings={() => setSettingsOpen((open) => !open)}
          onCollapseCapsule={() => void props.onCollapseCapsule()}
          onOpenExit={() => setExitOpen(true)}
          onStartDrag={() => void api.startWindowDrag().catch(ignore)}
        />

        <ModeBanners
          locale={locale}
          settings={settings}
          clickThrough={props.clickThrough}
          presentationDnd={props.presentationDnd}
          onExitDnd={() => void props.onTogglePresentationDnd()}
        />

        {settingsOpen ? (
          <Suspense fallback={null}>
            <SettingsDrawer
              locale={locale}
              settings={settings}
              backupStatus={snapshot.backupStatus}
              logicalToday={logicalToday}
              onSaveSettings={props.onSaveSettings}
              onClose={() => setSettingsOpen(false)}
              onImported={props.onRefresh}
              onPreviewPeriodic={props.onPreviewPeriodic}
              onPreviewTaskAlert={props.onPreviewTaskAlert}
              onSimulateAiActivity={props.onSimulateAiActivity}
              onOpenQuickGuide={() => setGuideOpen(true)}
            />
          </Suspense>
        ) : (
          <>
            <div className="ov-tab-row">
              <div className="ov-tabs" role="tablist">
                <span
                  className="ov-tab-indicator"
                  style={{ transform: `translateX(${tabs.indicator.left}px)`, width: tabs.indicator.width }}
                />
                {tabButton("today", <ListTodo size={12} />, pick(locale, "今日", "Today"))}
                {tabButton("calendar", <CalendarDays size={12} />, pick(locale, "日历", "Calendar"))}
                {tabButton(
                  "trajectory",
                  <Compass size={12} />,
                  pick(locale, "轨迹", "Journey"),
                  pick(locale, "查看你的专注节律、高光时刻与复盘", "View focus trajectory & insights"),
                )}
              </div>
              {tab === "today" && (
                <button
                  type="button"
                  className={`ov-sort-switch ${settings.sortMode === "manual" ? "" : "ov-text-accent"}`}
                  title={strings.panel.sortTitle}
                  data-testid="sort-switch"
                  onClick={() => save({ ...settings, sortMode: settings.sortMode === "manual" ? "smart" : "manual" })}
                >
                  {settings.sortMode === "manual" ? pick(locale, "手动", "Manual") : pick(locale, "智能", "Smart")}
                </button>
              )}
              <FocusBoardSwitch
                locale={locale}
                todayFocusedSec={props.todayFocusedSec}
                completedCount={completedToday.length}
                open={boardOpen}
                onToggle={() => setBoardOpen((open) => !open)}
              />
            </div>
            <FocusBoard
              locale={locale}
              open={boardOpen}
              todayFocusedSec={props.todayFocusedSec}
              completedToday={completedToday}
              onReopen={(task) => void props.onToggleCompleteWithUndo(task)}
            />

            <AlertBanners
              locale={locale}
              activePeriodicReminder={props.activePeriodicReminder}
              activeAiRibbon={props.activeAiRibbon}
              activeTaskAlert={props.activeTaskAlert}
              starterGuide={starterGuide}
              onDismissPeriodic={props.onDismissPeriodic}
              onSnoozePeriodic={props.onSnoozePeriodic}
              onUndoAiActivity={(activity) =>
                void props.onUndoAiActivity(activity).catch((e: unknown) => showError(errorText(e)))
              }
              onDismissAiRibbon={props.onDismissAiRibbon}
              onPauseAiRibbon={props.onPauseAiRibbon}
              onFocusAlertTask={(id) => void props.onFocusAlertTask(id)}
              onDeferAlertTask={(id) => void props.onDeferAlertTask(id)}
              onDismissTaskAlert={props.onDismissTaskAlert}
              onOpenQuickGuide={() => setGuideOpen(true)}
              onClearOnboardingTasks={() => void props.onClearOnboardingTasks()}
            />

            <div key={tab} className="ov-view ov-view-switch">
              {tab === "today" ? (
                <TodayList
                  api={api}
                  snapshot={snapshot}
                  locale={locale}
                  pendingToday={pendingToday}
                  now={now}
                  completedToday={completedToday}
                  remindersMuted={remindersMuted}
                  taskAlertShown={props.activeTaskAlert !== null}
                  highlightedIds={highlightedIds}
                  aiHighlightedIds={aiHighlighted}
                  landingIds={landing.landingIds}
                  showFocusStateBadges={appearance.showFocusStateBadges}
                  form={form}
                  workbench={workbench}
                  handlers={handlers}
                  sections={sections}
                  relayOfferId={relay.offerId}
                  onCloseRelay={relay.clear}
                  onRelayHover={relay.setHovered}
                  recentDeletedTasks={props.recentDeletedTasks}
                  onRefresh={props.onRefresh}
                  showError={showError}
                  onSetFocusState={props.onSetFocusState}
                  onJumpToSource={props.onJumpToSource}
                  onToggleSubtask={props.onToggleSubtask}
                  onReorderSubtasks={props.onReorderSubtasks}
                  onSoftDeleteWithUndo={props.onSoftDeleteWithUndo}
                  onReplayOnboardingTasks={props.onReplayOnboardingTasks}
                  onOpenQuickGuide={() => setGuideOpen(true)}
                  onShowTrajectory={() => setTab("trajectory")}
                />
              ) : tab === "calendar" ? (
                <Suspense fallback={null}>
                  <CalendarView
                    tasks={calendarTasks}
                    logicalToday={logicalToday}
                    locale={locale}
                    onToggleComplete={props.onToggleCompleteWithUndo}
                    onRestoreTask={onRestoreTask}
                    onToggleFocus={props.onToggleFocus}
                    onQuickAddForDate={onQuickAddForDate}
                  />
                </Suspense>
              ) : (
                <Suspense fallback={null}>
                  <TrajectoryView
                    tasks={trajectoryTasks}
                    logicalToday={logicalToday}
                    rolloverHour={settings.rolloverHour}
                    locale={locale}
                    aiActivityCount={props.aiActivities.length}
                    aiActivities={props.aiActivities}
                  />
                </Suspense>
              )}
            </div>
          </>
        )}
      </div>

      {ambientOpen && (
        <AmbientSoundPopover
          open={ambientOpen}
          locale={locale}
          state={ambient}
          presentationDnd={props.presentationDnd}
          onSelectKind={setAmbientKind}
          onChangeVolume={setAmbientVolume}
          onTogglePresentationDnd={() => void props.onTogglePresentationDnd()}
          onOpenQuickGuide={() => setGuideOpen(true)}
          onClose={() => setAmbientOpen(false)}
        />
      )}
      {exit.mounted && (
        <Suspense fallback={null}>
          <ExitRitualModal
            exiting={exit.exiting}
            locale={locale}
            completedCount={completedToday.length}
            pendingCount={pendingToday.length}
            todayFocusedSec={props.todayFocusedSec}
            hasRunningFocus={focused.some((t) => t.focusStartedAt)}
            onStay={() => setExitOpen(false)}
            onSwitchToCapsule={() => {
              setExitOpen(false);
              void props.onCollapseCapsule();
            }}
            onConfirmQuit={onConfirmQuit}
          />
        </Suspense>
      )}
      {guide.mounted && (
        <Suspense fallback={null}>
          <QuickGuideModal
            open={guideOpen}
            exiting={guide.exiting}
            locale={locale}
            shortcutQuickCapture={settings.shortcutQuickCapture}
            shortcutToggleMode={settings.shortcutToggleMode}
            shortcutStatus={shortcutStatus}
            onClose={() => setGuideOpen(false)}
            onReplayOnboarding={props.onReplayOnboardingTasks}
          />
        </Suspense>
      )}
      {capture.mounted && (
        <Suspense fallback={null}>
          <QuickCaptureModal
            open={captureOpen}
            exiting={capture.exiting}
            locale={locale}
            rolloverHour={settings.rolloverHour}
            logicalToday={logicalToday}
            shortcutLabel={
              shortcutRefusal(shortcutStatus, "quickCapture") === null ? settings.shortcutQuickCapture : null
            }
            onClose={() => setCaptureOpen(false)}
            onCapture={onCapture}
          />
        </Suspense>
      )}
    </div>
  );
}
