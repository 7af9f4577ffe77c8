// The today view of the main panel: the urgent banner, carried-over tasks, the focus strip, the
// relay offer, the inline add, and the list with the next seven days, today's completed tasks and
// the recently deleted ones.
import { Sprout, TriangleAlert, X } from "lucide-react";
import { memo, useCallback, useMemo, useRef } from "react";
import type { Snapshot, Task } from "../records";
import type { RecentDeletedTask } from "../AppRoot/recentDeleted";
import type { BackendApiClient } from "../lib/backendApi";
import type { Locale } from "../lib/dates";
import { errorText } from "../lib/errorText";
import { pick } from "../lib/localeText";
import { isOverdue } from "../lib/taskOrder";
import { getStrings } from "../i18n/strings";
import { EmptyStateIllustration, SproutIcon } from "../TaskVisuals";
import { FocusStrip } from "../FocusStrip/FocusStrip";
import { RolloverBanner } from "../RolloverBanner/RolloverBanner";
import { TaskCard } from "../TaskCard/TaskCard";
import { emptyEditDraft, type TaskEditDraft } from "../TaskCard/taskCardLogic";
import { InlineAddForm } from "./InlineAddForm";
import { CompletedSection, DeletedSection, UpcomingSection } from "./TodaySections";
import { upcomingDays, urgentTask } from "./todayLogic";
import type { CardWorkbench } from "./useCardWorkbench";
import type { FocusHandlers } from "./useFocusHandlers";
import type { InlineAdd } from "./useInlineAdd";
import { useRenderWindow } from "./useRenderWindow";
import type { TodaySections } from "./useTodaySections";
import "./TodayList.css";

const EXAMPLES = {
  zh: ["P0 18:00 完成今日核心方案 1h", "工作日 写工作日报 15m", "明天9点 复盘本周进度"],
  en: ["P0 18:00 Finish core proposal 1h", "weekdays Daily standup notes 15m", "tomorrow 9:00 Weekly review"],
};

export interface TodayListProps {
  api: BackendApiClient;
  snapshot: Snapshot;
  locale: Locale;
  pendingToday: Task[];
  /** The clock the list was ordered by: cards are overdue by it. */
  now: Date;
  completedToday: Task[];
  remindersMuted: boolean;
  taskAlertShown: boolean;
  highlightedIds: ReadonlySet<string>;
  aiHighlightedIds: ReadonlySet<string>;
  landingIds: ReadonlySet<string>;
  showFocusStateBadges: boolean;
  form: InlineAdd;
  workbench: CardWorkbench;
  handlers: FocusHandlers;
  sections: TodaySections;
  relayOfferId: string | null;
  onCloseRelay: () => void;
  onRelayHover: (hovered: boolean) => void;
  recentDeletedTasks: RecentDeletedTask[];
  onRefresh: () => Promise<void>;
  showError: (text: string) => void;
  onSetFocusState: (id: string, state: string, message?: string | null) => Promise<void>;
  onJumpToSource: (id: string) => Promise<void>;
  onToggleSubtask: (subtaskId: string) => Promise<void>;
  onReorderSubtasks: (taskId: string, orderedIds: string[]) => Promise<void>;
  onSoftDeleteWithUndo: (task: Task) => Promise<void>;
  onReplayOnboardingTasks?: () => Promise<void>;
  onOpenQuickGuide: () => void;
  onShowTrajectory: () => void;
}

const NO_DRAFT = emptyEditDraft();

interface CardRowProps {
  task: Task;
  locale: Locale;
  logicalToday: string;
  sortMode: string;
  cardHandlers: CardWorkbench["handlers"];
  editDraft: TaskEditDraft;
  isEditing: boolean;
  isOpen: boolean;
  subtaskDraft: string;
  copied: boolean;
  overdue: boolean;
  aiHighlighted: boolean;
  landing: boolean;
  handlers: FocusHandlers;
  onToggleSubtask: (subtaskId: string) => void;
  onReorderSubtasks: (taskId: string, orderedIds: string[]) => void;
  onSoftDelete: (task: Task) => void;
}

/** One card with the per-task closures made once, so that unchanged cards keep their render. */
const CardRow = memo(function CardRow({ task, cardHandlers: w, handlers, ...rest }: CardRowProps) {
  const id = task.id;
  const onDragStart = useCallback(() => w.onDragStart(id), [w, id]);
  const onDrop = useCallback(() => w.onDrop(id), [w, id]);
  return (
    <TaskCard
      task={task}
      locale={rest.locale}
      logicalToday={rest.logicalToday}
      sortMode={rest.sortMode}
      isEditing={rest.isEditing}
      editDraft={rest.editDraft}
      isSubtasksExpanded={rest.isOpen}
      subtaskDraft={rest.subtaskDraft}
      copied={rest.copied}
      overdue={rest.overdue}
      aiHighlighted={rest.aiHighlighted}
      landingHighlighted={rest.landing}
      onDragStart={onDragStart}
      onDrop={onDrop}
      onToggleComplete={handlers.complete}
      onToggleFocus={handlers.focus}
      onAddToFocusQueue={handlers.queue}
      onDefer1h={w.onDefer1h}
      onMoveTomorrow={w.onMoveTomorrow}
      onCopyTask={w.onCopyTask}
      onOpenEditor={w.onOpenEditor}
      onChangeEditDraft={w.onChangeEditDraft}
      onCancelEdit={w.onCancelEdit}
      onSaveEdit={w.onSaveEdit}
      onToggleSubtaskDrawer={w.onToggleSubtaskDrawer}
      onToggleSubtask={rest.onToggleSubtask}
      onReorderSubtasks={rest.onReorderSubtasks}
      onDeleteSubtask={w.onDeleteSubtask}
      onChangeSubtaskDraft={w.onChangeSubtaskDraft}
      onAddSubtask={w.onAddSubtask}
      onSoftDelete={rest.onSoftDelete}
      onRenameTitle={w.onRenameTitle}
    />
  );
});

export function TodayList(props: TodayListProps) {
  const { api, snapshot, locale, pendingToday, completedToday, workbench, handlers, sections, form } = props;
  const strings = getStrings(locale);
  const { logicalToday, settings } = snapshot;
  const sortMode = settings.sortMode;
  const focused = useMemo(() => pendingToday.filter((t) => t.isFocused), [pendingToday]);
  const unfocused = useMemo(() => pendingToday.filter((t) => !t.isFocused), [pendingToday]);
  const urgent = useMemo(
    () => urgentTask(pendingToday, props.remindersMuted, props.now),
    [pendingToday, props.remindersMuted, props.now],
  );
  const days = useMemo(
    () =>
      upcomingDays(
        logicalToday,
        snapshot.todayTasks,
        snapshot.rolloverTasks,
        snapshot.upcomingTasks ?? [],
        sortMode,
        locale,
      ),
    [logicalToday, snapshot.todayTasks, snapshot.rolloverTasks, snapshot.upcomingTasks, sortMode, locale],
  );
  const scroller = useRef<HTMLDivElement>(null);
  const shown = useRenderWindow(unfocused.length, scroller);
  const offered = props.relayOfferId ? (unfocused.find((t) => t.id === props.relayOfferId) ?? null) : null;

  /** The list's own commands: a failure shows its text and leaves the last snapshot. */
  const run = (command: () => Promise<unknown>) =>
    void command()
      .then(() => props.onRefresh())
      .catch((error: unknown) => props.showError(errorText(error)));
  const rollover = (action: "move_all" | "abandon_all") =>
    run(() =>
      api.rolloverTasks(
        action,
        snapshot.rolloverTasks.map((t) => t.id),
        logicalToday,
      ),
    );
  const deferOneHour = (id: string) => run(() => api.deferTask(id, "+1h", logicalToday));
  const moveToToday = (task: Task) => run(() => api.updateTask({ id: task.id, scheduledDate: logicalToday }));
  const addSubtask = async (taskId: string, title: string) => {
    try {
      await api.addSubtask(taskId, title);
      await props.onRefresh();
    } catch (error) {
      props.showError(errorText(error));
    }
  };

  return (
    <div className="ov-today" data-testid="today-view">
      {urgent && !props.taskAlertShown && (
        <div className="ov-urgent-banner" role="alert" data-testid="urgent-banner">
          <TriangleAlert size={14} />
          <div className="ov-banner-text">
            <strong>{isOverdue(urgent, props.now) ? strings.panel.taskOverdue : strings.panel.taskDueSoon}</strong>
            <span>{urgent.title}</span>
          </div>
          <button type="button" className="ov-btn ov-btn-rose" onClick={() => handlers.focus(urgent.id)}>
            {strings.panel.focusNow}
          </button>
          <button type="button" className="ov-btn ov-btn-ghost" onClick={() => deferOneHour(urgent.id)}>
            {strings.panel.defer1h}
          </button>
        </div>
      )}

      <RolloverBanner
        rolloverTasks={snapshot.rolloverTasks}
        locale={locale}
        onMoveAll={() => rollover("move_all")}
        onAbandonAll={() => rollover("abandon_all")}
      />

      <FocusStrip
        focusedTasks={focused}
        locale={locale}
        collapsed={sections.stripCollapsed}
        showFocusStateBadges={props.showFocusStateBadges}
        highlightedTaskIds={props.highlightedIds}
        onToggleCollapse={sections.toggleStrip}
        onToggleFocus={handlers.focus}
        onToggleComplete={(task: Task) => void handlers.complete(task)}
        onStopFocus={handlers.stop}
        onSetFocusState={(id: string, state: string) => void props.onSetFocusState(id, state)}
        onJumpToSource={(id: string) => void props.onJumpToSource(id)}
        onToggleSubtask={(subtaskId: string) => void props.onToggleSubtask(subtaskId)}
        onAddSubtask={(taskId: string, title: string) => void addSubtask(taskId, title)}
      />

      {focused.length === 0 && offered && (
        <div
          className="ov-relay-offer ov-spring-enter"
          data-testid="relay-offer"
          onMouseEnter={() => props.onRelayHover(true)}
          onMouseLeave={() => props.onRelayHover(false)}
        >
          <Sprout size={14} />
          <div className="ov-banner-text">
            <strong>{pick(locale, "刚完成 1 项 · 顺手开始下一件？", "Done! Start the next one?")}</strong>
            <span>{offered.title}</span>
          </div>
          <button type="button" className="ov-btn ov-btn-emerald" onClick={() => handlers.focus(offered.id)}>
            {pick(locale, "立即开始", "Start")}
          </button>
          <button type="button" className="ov-icon-btn" aria-label="Dismiss relay" onClick={props.onCloseRelay}>
            <X size={12} />
          </button>
        </div>
      )}

      <InlineAddForm form={form} locale={locale} logicalToday={logicalToday} />

      <div ref={scroller} className="ov-today-scroll ov-scroll">
        {focused.length > 0 && unfocused.length > 0 && (
          <div className="ov-next-heading" data-testid="next-heading">
            {pick(locale, `接下来 · ${unfocused.length}`, `Next · ${unfocused.length}`)}
          </div>
        )}
        <div className="ov-card-list">
          {unfocused.slice(0, shown.count).map((task) => (
            <CardRow
              key={task.id}
              task={task}
              locale={locale}
              logicalToday={logicalToday}
              sortMode={sortMode}
              cardHandlers={workbench.handlers}
              editDraft={workbench.editingId === task.id ? workbench.editDraft : NO_DRAFT}
              isEditing={workbench.editingId === task.id}
              isOpen={workbench.openDrawers.has(task.id)}
              subtaskDraft={workbench.subtaskDrafts[task.id] ?? ""}
              copied={workbench.copiedId === task.id}
              overdue={isOverdue(task, props.now)}
              aiHighlighted={props.aiHighlightedIds.has(task.id)}
              landing={props.landingIds.has(task.id)}
              handlers={handlers}
              onToggleSubtask={props.onToggleSubtask}
              onReorderSubtasks={props.onReorderSubtasks}
              onSoftDelete={props.onSoftDeleteWithUndo}
            />
          ))}
          {shown.more && <div ref={shown.sentinel} className="ov-list-sentinel" aria-hidden="true" />}
        </div>

        {unfocused.length === 0 &&
          (focused.length > 0 ? (
            <div className="ov-all-focused ov-dashed-row">
              {pick(locale, "今日待办均已进入上方专注区，安心推进即可", "All pending tasks are in Focus above")}
            </div>
          ) : completedToday.length > 0 ? (
            <div className="ov-empty" data-testid="all-clear">
              <EmptyStateIllustration className="ov-empty-art" />
              <span className="ov-celebrate-pill">
                <SproutIcon size={14} />
                {pick(
                  locale,
                  `今日清空 · 已完成 ${completedToday.length} 项`,
                  `All Clear · ${completedToday.length} done`,
                )}
              </span>
              <button type="button" className="ov-link-btn" onClick={props.onShowTrajectory}>
                {pick(locale, "去「轨迹」看今日青屿回声 →", "View today in Trajectory →")}
              </button>
            </div>
          ) : (
            <div className="ov-empty" data-testid="empty-today">
              <EmptyStateIllustration className="ov-empty-art" />
              <p className="ov-empty-title">
                {pick(locale, "轻记一件当下要做的事，开启今日青屿", "Jot down one thing to start your calm focus")}
              </p>
              <p className="ov-empty-hint">
                {pick(
                  locale,
                  "点下方示例可直接试填，回车即可创建并自动识别时间与周期",
                  "Tap an example below to try smart parsing right away",
                )}
              </p>
              <div className="ov-examples">
                {(locale === "zh-CN" ? EXAMPLES.zh : EXAMPLES.en).map((example) => (
                  <button key={example} type="button" className="ov-example" onClick={() => form.tryExample(example)}>
                    <span>{example}</span>
                    <span className="ov-example-try">{pick(locale, "试填", "Try")}</span>
                  </button>
                ))}
              </div>
              <div className="ov-empty-actions">
                {props.onReplayOnboardingTasks && (
                  <button type="button" className="ov-btn" onClick={() => void props.onReplayOnboardingTasks?.()}>
                    {pick(locale, "体验 3 条示范任务", "Load 3 Starter Tasks")}
                  </button>
                )}
                <button type="button" className="ov-btn ov-btn-ghost" onClick={props.onOpenQuickGuide}>
                  {pick(locale, "30 秒速查卡", "30s Quick Guide")}
                </button>
              </div>
            </div>
          ))}

        <UpcomingSection
          days={days}
          locale={locale}
          open={sections.upcomingOpen}
          onToggle={sections.toggleUpcoming}
          onComplete={(task) => void props.handlers.complete(task)}
          onMoveToToday={moveToToday}
        />
        <CompletedSection
          tasks={completedToday}
          locale={locale}
          open={sections.completedOpen}
          onToggle={sections.toggleCompleted}
          onRestore={(task) => void handlers.complete(task)}
        />
        <DeletedSection
          entries={props.recentDeletedTasks}
          locale={locale}
          open={sections.deletedOpen}
          onToggle={sections.toggleDeleted}
          onRestore={(id) => void handlers.restoreDeleted(id)}
        />
      </div>
    </div>
  );
}
