// One row of today's list: a pending task out of focus, with every action on it. The card keeps
// only its short-lived marks; the panel holds the editor, drawers and drafts and runs commands.
import {
  ArrowRightToLine,
  ArrowUpToLine,
  GripVertical,
  Paperclip,
  Play,
  Repeat,
  SlidersHorizontal,
  Sparkles,
  Trash2,
} from "lucide-react";
import { memo, useCallback, useEffect, useRef, useState, type KeyboardEvent, type MouseEvent } from "react";
import type { Task } from "../records";
import type { Locale } from "../lib/dates";
import { recurrenceDetailLabel } from "../lib/dates";
import { pick } from "../lib/localeText";
import { useImeGuard } from "../lib/useImeGuard";
import { formatTaskTime, isOverdue } from "../lib/taskOrder";
import { getStrings } from "../i18n/strings";
import { priorityBarColor, priorityChipClassName, SparkBurst } from "../TaskVisuals";
import { SubtaskDrawer, type FocusRequest } from "./SubtaskDrawer";
import { TaskContextMenu } from "./TaskContextMenu";
import { TaskEditor } from "./TaskEditor";
import { TaskNotes } from "./TaskNotes";
import type { TaskEditDraft } from "./taskCardLogic";
import { useCompletionSequence } from "./useCompletionSequence";
import { useStepLighting } from "./useStepLighting";
import "./TaskCard.css";
import { clipText, TOOLTIP_CHARS } from "../lib/clipText";

const RING_LENGTH = 50.265;

export interface TaskCardProps {
  task: Task;
  locale: Locale;
  logicalToday: string;
  sortMode: string;
  isEditing: boolean;
  editDraft: TaskEditDraft;
  isSubtasksExpanded: boolean;
  subtaskDraft: string;
  copied: boolean;
  /** Past its due time by the list's clock; by the clock of the render when not given. */
  overdue?: boolean;
  aiHighlighted?: boolean;
  landingHighlighted?: boolean;
  onDragStart: () => void;
  onDrop: () => void;
  onToggleComplete: (task: Task) => void;
  onToggleFocus: (id: string) => void;
  onAddToFocusQueue: (id: string) => void;
  onDefer1h: (id: string) => void;
  onMoveTomorrow: (id: string) => void;
  onCopyTask: (task: Task) => void;
  onOpenEditor: (task: Task) => void;
  onChangeEditDraft: (update: (draft: TaskEditDraft) => TaskEditDraft) => void;
  onCancelEdit: () => void;
  onSaveEdit: (task: Task) => void;
  onToggleSubtaskDrawer: (id: string) => void;
  onToggleSubtask: (subtaskId: string) => void;
  onReorderSubtasks?: (taskId: string, orderedIds: string[]) => void;
  onDeleteSubtask: (subtaskId: string) => void;
  onChangeSubtaskDraft: (taskId: string, text: string) => void;
  onAddSubtask: (taskId: string) => void;
  onSoftDelete: (task: Task) => void;
  /** A promise that rejects puts the typed text back into the rename field. */
  onRenameTitle: (id: string, title: string) => void | Promise<void>;
}

/** Double-clicks on controls belong to the controls, not to the card. */
function isControl(target: EventTarget | null): boolean {
  return target instanceof Element && target.closest("button, input, textarea, select, a") !== null;
}

function TaskCardImpl(props: TaskCardProps) {
  const { task, locale, logicalToday } = props;
  const strings = getStrings(locale);
  const ime = useImeGuard();
  const sequence = useCompletionSequence(() => props.onToggleComplete(task));
  const lighting = useStepLighting();
  const [menuAt, setMenuAt] = useState<{ x: number; y: number } | null>(null);
  const [focusRequest, setFocusRequest] = useState<FocusRequest>(null);
  const [renaming, setRenaming] = useState(false);
  const [renameText, setRenameText] = useState(task.title);
  const renameInput = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!renaming) setRenameText(task.title);
  }, [task.title, renaming]);
  useEffect(() => {
    if (!renaming) return;
    const frame = requestAnimationFrame(() => {
      renameInput.current?.focus();
      renameInput.current?.select();
    });
    return () => cancelAnimationFrame(frame);
  }, [renaming]);

  const overdue = props.overdue ?? isOverdue(task);
  const startLabel = formatTaskTime(task.startAt, logicalToday);
  const dueLabel = formatTaskTime(task.dueAt, logicalToday);
  const total = task.subtasks.length;
  const done = task.subtasks.filter((s) => s.completed).length;
  const ratio = total > 0 ? done / total : 0;
  const manual = props.sortMode === "manual";
  const { completing, collapsing } = sequence;
  const showAi = props.aiHighlighted || (Boolean(task.sourceApp) && task.sourceApp !== "onboarding");
  const aiTitle = task.sourceApp
    ? pick(locale, `由 ${task.sourceApp} 同步`, `Synced from ${task.sourceApp}`)
    : pick(locale, "刚刚由 AI 助手更新", "Recently updated by AI");
  const closeMenu = useCallback(() => setMenuAt(null), []);
  const onFocusHandled = useCallback(() => setFocusRequest(null), []);

  const commitRename = () => {
    if (!renaming) return;
    const text = renameText.trim();
    setRenaming(false);
    if (!text || text === task.title) {
      setRenameText(task.title);
      return;
    }
    const typed = renameText;
    Promise.resolve(props.onRenameTitle(task.id, text)).catch(() => {
      setRenameText(typed);
      setRenaming(true);
    });
  };
  const onRenameKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (ime.isImeEvent(event)) return;
    if (event.key === "Enter") {
      event.preventDefault();
      commitRename();
    } else if (event.key === "Escape") {
      event.preventDefault();
      setRenameText(task.title);
      setRenaming(false);
    }
  };
  const startRename = () => {
    setRenameText(task.title);
    setRenaming(true);
  };
  const breakIntoSteps = () => {
    // An open drawer takes the focus at once; one that opens first, once it is drawn.
    setFocusRequest(props.isSubtasksExpanded ? "now" : "later");
    if (!props.isSubtasksExpanded) props.onToggleSubtaskDrawer(task.id);
  };
  const lightStep = (subtaskId: string) => {
    lighting.light(subtaskId, done, total);
    props.onToggleSubtask(subtaskId);
  };
  const onDoubleClick = (event: MouseEvent) => {
    if (isControl(event.target)) return;
    props.onOpenEditor(task);
  };

  const cardClass = [
    "ov-task-card",
    overdue ? "ov-task-card-overdue" : "",
    completing ? "ov-complete-flash" : "",
    lighting.bloom ? "ov-card-bloom" : "",
    props.aiHighlighted || props.landingHighlighted ? "ov-ai-ripple" : "",
    props.isEditing ? "ov-task-card-editing" : "",
  ].join(" ");

  return (
    <div className="ov-card-collapse-wrap ov-task-list-item" data-collapsing={collapsing ? "true" : "false"}>
      <article
        className={cardClass}
        data-testid="task-card"
        data-task-id={task.id}
        data-priority={task.priority}
        onDoubleClick={onDoubleClick}
        onContextMenu={(event) => {
          event.preventDefault();
          const at = { x: event.clientX, y: event.clientY };
          setMenuAt(menuAt ? null : at);
        }}
        onDragOver={(event) => {
          if (manual) event.preventDefault();
        }}
        onDrop={(event) => {
          if (!manual) return;
          event.preventDefault();
          props.onDrop();
        }}
      >
        <span className="ov-task-card-bar" style={{ background: priorityBarColor(task.priority) }} />
        {total > 0 && ratio > 0 && (
          <span
            className={props.isSubtasksExpanded ? "ov-card-wash-line" : "ov-card-wash"}
            style={{ width: `${Math.round(ratio * 100)}%` }}
          />
        )}
        <div className="ov-task-card-body">
          {manual && (
            <span
              className="ov-task-card-grip"
              draggable
              data-testid="card-grip"
              onDragStart={(event) => {
                event.dataTransfer.effectAllowed = "move";
                event.dataTransfer.setData("text/plain", task.id);
                props.onDragStart();
              }}
            >
              <GripVertical size={12} />
            </span>
          )}
          <button
            type="button"
            className={`ov-check-circle ${completing ? "ov-check-pop ov-check-circle-done" : ""}`}
            title={strings.panel.completeTaskTitle}
            aria-label={strings.panel.completeTaskTitle}
            onClick={sequence.start}
          >
            <svg width="20" height="20" viewBox="0 0 20 20" aria-hidden="true">
              <circle cx="10" cy="10" r="8" className="ov-check-circle-track" />
              {(ratio > 0 || completing) && (
                <circle
                  cx="10"
                  cy="10"
                  r="8"
                  className="ov-check-circle-ring"
                  strokeDasharray={RING_LENGTH}
                  strokeDashoffset={completing ? 0 : RING_LENGTH * (1 - ratio)}
                  transform="rotate(-90 10 10)"
                />
              )}
              {completing && <path d="M6.2 10.4l2.5 2.4 5-5.2" className="ov-check-circle-mark" />}
            </svg>
            <SparkBurst active={completing} />
          </button>

          <div className="ov-task-card-main">
            <div className="ov-task-card-title-row">
              {renaming ? (
                <input
                  ref={renameInput}
                  className="ov-task-rename"
                  aria-label={pick(locale, "重命名", "Rename")}
                  value={renameText}
                  onChange={(e) => setRenameText(e.target.value)}
                  onKeyDown={onRenameKey}
                  onBlur={commitRename}
                  {...ime.imeInputProps}
                />
              ) : (
                <span
                  className={`ov-task-title ${props.isSubtasksExpanded ? "" : "ov-clamp-2"} ${completing ? "ov-task-title-done" : ""}`}
                  title={`${clipText(task.title, TOOLTIP_CHARS)}\n${pick(locale, "单击展开完整标题与步骤 · 右键重命名", "Click to expand full title & steps · Right-click to rename")}`}
                  onClick={() => props.onToggleSubtaskDrawer(task.id)}
                >
                  {task.title}
                </span>
              )}
              <span className={`ov-priority-chip ${priorityChipClassName(task.priority)}`}>{task.priority}</span>
              {showAi && (
                <span className="ov-ai-pill-badge" title={aiTitle}>
                  <Sparkles size={10} />
                  AI
                </span>
              )}
            </div>

            {(startLabel || dueLabel || task.recurrence || total > 0) && (
              <div className="ov-task-meta">
                {startLabel && (
                  <button
                    type="button"
                    className="ov-meta-btn"
                    title={strings.panel.editStartTitle}
                    onClick={() => props.onOpenEditor(task)}
                  >
                    {strings.panel.startPrefix}
                    {startLabel}
                  </button>
                )}
                {dueLabel && (
                  <button
                    type="button"
                    className={`ov-meta-btn ${overdue ? "ov-text-rose" : ""}`}
                    title={strings.panel.editDueTitle}
                    onClick={() => props.onOpenEditor(task)}
                  >
                    {strings.panel.duePrefix}
                    {dueLabel}
                    {overdue && strings.panel.overdueSuffix}
                  </button>
                )}
                {task.recurrence && (
                  <button
                    type="button"
                    className="ov-meta-btn ov-recurrence-chip"
                    title={pick(locale, "重复周期（完成后自动排入下一期）", "Recurring schedule")}
                    onClick={() => props.onOpenEditor(task)}
                  >
                    <Repeat size={10} />
                    {recurrenceDetailLabel(task.recurrence, task.scheduledDate, locale)}
                  </button>
                )}
                {total > 0 && (
                  <button
                    type="button"
                    className="ov-meta-btn"
                    title={pick(locale, "展开或收起子步骤", "Toggle steps")}
                    onClick={() => props.onToggleSubtaskDrawer(task.id)}
                  >
                    {done}/{total}
                  </button>
                )}
              </div>
            )}

            {task.notes && task.notes.trim() && (
              <div className="ov-task-notes">
                <Paperclip size={10} />
                <TaskNotes notes={task.notes} clamp={task.sourceApp !== "onboarding"} />
              </div>
            )}
          </div>

          <div className="ov-task-card-actions">
            <span className="ov-task-card-toolbar">
              <button
                type="button"
                className="ov-icon-btn"
                title={strings.panel.moveTomorrowTitle}
                aria-label={strings.panel.moveTomorrowTitle}
                onClick={() => props.onMoveTomorrow(task.id)}
              >
                <ArrowRightToLine size={13} />
              </button>
              <button
                type="button"
                className={`ov-icon-btn ${props.isEditing ? "ov-text-accent" : ""}`}
                title={strings.panel.editPropsTitle}
                aria-label={strings.panel.editPropsTitle}
                aria-pressed={props.isEditing}
                onClick={() => props.onOpenEditor(task)}
              >
                <SlidersHorizontal size={13} />
              </button>
              <button
                type="button"
                className="ov-icon-btn ov-hover-rose"
                title={strings.panel.deleteTaskTitle}
                aria-label={strings.panel.deleteTaskTitle}
                onClick={() => props.onSoftDelete(task)}
              >
                <Trash2 size={13} />
              </button>
            </span>
            <button
              type="button"
              className="ov-icon-btn"
              title={pick(
                locale,
                "加入上方专注列表（待命，不打断当前计时）",
                "Add to Focus list (standby, keeps current timer)",
              )}
              aria-label={pick(
                locale,
                "加入上方专注列表（待命，不打断当前计时）",
                "Add to Focus list (standby, keeps current timer)",
              )}
              onClick={() => props.onAddToFocusQueue(task.id)}
            >
              <ArrowUpToLine size={13} />
            </button>
            <button
              type="button"
              className="ov-icon-btn ov-focus-btn"
              title={strings.panel.startFocusTitle}
              aria-label={strings.panel.startFocusTitle}
              onClick={() => props.onToggleFocus(task.id)}
            >
              <Play size={13} />
            </button>
          </div>
        </div>

        {menuAt && (
          <TaskContextMenu
            locale={locale}
            x={menuAt.x}
            y={menuAt.y}
            onClose={closeMenu}
            onFocus={() => props.onToggleFocus(task.id)}
            onBreakIntoSteps={breakIntoSteps}
            onRename={startRename}
            onTomorrow={() => props.onMoveTomorrow(task.id)}
            onCopy={() => props.onCopyTask(task)}
            onDelete={() => props.onSoftDelete(task)}
          />
        )}

        {props.isEditing && (
          <TaskEditor
            task={task}
            locale={locale}
            logicalToday={logicalToday}
            draft={props.editDraft}
            copied={props.copied}
            subtaskDraft={props.subtaskDraft}
            drawerOpen={props.isSubtasksExpanded}
            onChangeDraft={props.onChangeEditDraft}
            onDefer1h={() => props.onDefer1h(task.id)}
            onCopy={() => props.onCopyTask(task)}
            onChangeSubtaskDraft={(text) => props.onChangeSubtaskDraft(task.id, text)}
            onAddSubtask={() => props.onAddSubtask(task.id)}
            onOpenDrawer={() => props.onToggleSubtaskDrawer(task.id)}
            onCancel={props.onCancelEdit}
            onSave={() => props.onSaveEdit(task)}
          />
        )}

        <SubtaskDrawer
          task={task}
          locale={locale}
          open={props.isSubtasksExpanded}
          copied={props.copied}
          subtaskDraft={props.subtaskDraft}
          message={lighting.message}
          poppedId={lighting.poppedId}
          litId={lighting.litId}
          focusRequested={focusRequest}
          onFocusHandled={onFocusHandled}
          onSchedule={() => props.onOpenEditor(task)}
          onDefer1h={() => props.onDefer1h(task.id)}
          onTomorrow={() => props.onMoveTomorrow(task.id)}
          onCopy={() => props.onCopyTask(task)}
          onDelete={() => props.onSoftDelete(task)}
          onLightStep={lightStep}
          onUnlightStep={props.onToggleSubtask}
          onReorderSubtasks={props.onReorderSubtasks}
          onDeleteSubtask={props.onDeleteSubtask}
          onChangeSubtaskDraft={(text) => props.onChangeSubtaskDraft(task.id, text)}
          onAddSubtask={() => props.onAddSubtask(task.id)}
          onCloseDrawer={() => props.onToggleSubtaskDrawer(task.id)}
          onCompleteTask={sequence.start}
        />
      </article>
    </div>
  );
}

export const TaskCard = memo(TaskCardImpl);
