// The card's step drawer: a toolbar, the whole notes, the encouragement line, the steps with
// their order controls, the offer to complete the task when every step is done, and a row to add.
import { Check, ChevronDown, ChevronUp, Copy, GripVertical, Trash2, X } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import type { Task } from "../records";
import { pick } from "../lib/localeText";
import { useAccordion } from "../lib/useAccordion";
import { useImeGuard } from "../lib/useImeGuard";
import { getStrings } from "../i18n/strings";
import { SparkBurst, SproutIcon } from "../TaskVisuals";
import { moveId, type Encouragement } from "./taskCardLogic";
import { TaskNotes } from "./TaskNotes";

const FOCUS_DELAY_MS = 60;

/** A pending request to put the cursor into the new-step field. */
export type FocusRequest = "now" | "later" | null;

export interface SubtaskDrawerProps {
  task: Task;
  locale: string;
  open: boolean;
  copied: boolean;
  subtaskDraft: string;
  message: Encouragement | null;
  poppedId: string | null;
  litId: string | null;
  focusRequested: FocusRequest;
  onFocusHandled: () => void;
  onSchedule: () => void;
  onDefer1h: () => void;
  onTomorrow: () => void;
  onCopy: () => void;
  onDelete: () => void;
  onLightStep: (subtaskId: string) => void;
  onUnlightStep: (subtaskId: string) => void;
  onReorderSubtasks?: (taskId: string, orderedIds: string[]) => void;
  onDeleteSubtask: (subtaskId: string) => void;
  onChangeSubtaskDraft: (text: string) => void;
  onAddSubtask: () => void;
  onCloseDrawer: () => void;
  onCompleteTask: () => void;
}

export function SubtaskDrawer(props: SubtaskDrawerProps) {
  const { task, locale, open } = props;
  const strings = getStrings(locale);
  const ime = useImeGuard();
  const input = useRef<HTMLInputElement>(null);
  const fold = useAccordion(open);
  const [draggingId, setDraggingId] = useState<string | null>(null);
  const [overId, setOverId] = useState<string | null>(null);
  const steps = task.subtasks;
  const canMove = steps.length > 1 && props.onReorderSubtasks !== undefined;
  const allDone = steps.length > 0 && steps.every((s) => s.completed) && task.status === "pending";

  const { focusRequested, onFocusHandled } = props;
  useEffect(() => {
    if (!open || !focusRequested) return;
    const take = () => {
      input.current?.focus();
      onFocusHandled();
    };
    if (focusRequested === "now" && input.current) {
      take();
      return;
    }
    const timer = setTimeout(take, FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [open, focusRequested, onFocusHandled]);

  const move = (from: number, to: number) => {
    const ids = moveId(
      steps.map((s) => s.id),
      from,
      to,
    );
    if (ids && props.onReorderSubtasks) props.onReorderSubtasks(task.id, ids);
  };
  const endDrag = () => {
    setDraggingId(null);
    setOverId(null);
  };
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (ime.isImeEvent(event)) return;
    if (event.key === "Enter") {
      event.preventDefault();
      if (props.subtaskDraft.trim()) props.onAddSubtask();
    } else if (event.key === "Escape" && steps.length === 0 && !props.subtaskDraft.trim()) {
      props.onCloseDrawer();
    }
  };

  return (
    <div
      className="ov-accordion ov-card-drawer"
      data-open={fold.expanded ? "true" : "false"}
      data-testid="subtask-drawer"
    >
      {fold.mounted && (
        <div className="ov-card-drawer-inner" onDoubleClick={(e) => e.stopPropagation()}>
          <div className="ov-card-drawer-toolbar">
            <button type="button" className="ov-chip" onClick={props.onSchedule}>
              {pick(locale, "时间/优先级", "Schedule")}
            </button>
            <button type="button" className="ov-chip" title={strings.panel.defer1hTitle} onClick={props.onDefer1h}>
              +1h
            </button>
            <button type="button" className="ov-chip" onClick={props.onTomorrow}>
              {pick(locale, "移至明天", "Tomorrow")}
            </button>
            <button type="button" className={`ov-chip ${props.copied ? "ov-text-emerald" : ""}`} onClick={props.onCopy}>
              <Copy size={11} />
              {props.copied ? pick(locale, "已复制", "Copied") : pick(locale, "复制", "Copy")}
            </button>
            <button
              type="button"
              className="ov-icon-btn ov-hover-rose"
              title={strings.panel.deleteTaskTitle}
              aria-label={strings.panel.deleteTaskTitle}
              onClick={props.onDelete}
            >
              <Trash2 size={12} />
            </button>
          </div>

          {task.notes && task.notes.trim() && (
            <TaskNotes notes={task.notes} clamp={false} className="ov-card-drawer-notes" />
          )}

          {props.message && (
            <p className="ov-card-encourage" role="status">
              <SproutIcon size={14} />
              {pick(locale, props.message.zh, props.message.en)}
            </p>
          )}

          <ul className="ov-step-list">
            {steps.map((step, index) => {
              const lit = props.litId === step.id;
              return (
                <li
                  key={step.id}
                  data-testid="subtask-row"
                  data-done={step.completed ? "true" : "false"}
                  className={[
                    "ov-step-row",
                    lit ? "ov-step-lit" : "",
                    draggingId === step.id ? "ov-step-dragging" : "",
                    draggingId && overId === step.id && draggingId !== step.id ? "ov-step-drop-target" : "",
                  ].join(" ")}
                  draggable={canMove}
                  onDragStart={(event) => {
                    if (!canMove) return;
                    event.stopPropagation();
                    event.dataTransfer.effectAllowed = "move";
                    event.dataTransfer.setData("text/plain", step.id);
                    setDraggingId(step.id);
                  }}
                  onDragOver={(event) => {
                    if (!draggingId) return;
                    event.preventDefault();
                    event.stopPropagation();
                    setOverId(step.id);
                  }}
                  onDrop={(event) => {
                    if (!draggingId) return;
                    event.preventDefault();
                    event.stopPropagation();
                    const from = steps.findIndex((s) => s.id === draggingId);
                    move(from, index);
                    endDrag();
                  }}
                  onDragEnd={endDrag}
                >
                  {canMove && (
                    <span className="ov-step-grip" title={pick(locale, "拖拽调整步骤顺序", "Drag to reorder step")}>
                      <GripVertical size={11} />
                    </span>
                  )}
                  <button
                    type="button"
                    className={`ov-step-check ${step.completed ? "ov-step-check-done" : ""} ${props.poppedId === step.id ? "ov-check-pop" : ""}`}
                    title={
                      step.completed
                        ? pick(locale, "取消完成此步骤", "Mark step incomplete")
                        : pick(locale, "点亮此步骤", "Complete this step")
                    }
                    aria-label={
                      step.completed
                        ? pick(locale, "取消完成此步骤", "Mark step incomplete")
                        : pick(locale, "点亮此步骤", "Complete this step")
                    }
                    aria-pressed={step.completed}
                    onClick={() => (step.completed ? props.onUnlightStep(step.id) : props.onLightStep(step.id))}
                  >
                    {step.completed && <Check size={10} strokeWidth={3} />}
                    {lit && <span className="ov-dew-ring" />}
                    <SparkBurst active={lit} />
                  </button>
                  <span className={`ov-step-title ${step.completed ? "ov-step-title-done" : ""}`}>{step.title}</span>
                  <span className="ov-step-actions">
                    {canMove && index > 0 && (
                      <button
                        type="button"
                        className="ov-icon-btn"
                        title={pick(locale, "上移", "Move up")}
                        aria-label={pick(locale, "上移", "Move up")}
                        onClick={() => move(index, index - 1)}
                      >
                        <ChevronUp size={11} />
                      </button>
                    )}
                    {canMove && index < steps.length - 1 && (
                      <button
                        type="button"
                        className="ov-icon-btn"
                        title={pick(locale, "下移", "Move down")}
                        aria-label={pick(locale, "下移", "Move down")}
                        onClick={() => move(index, index + 1)}
                      >
                        <ChevronDown size={11} />
                      </button>
                    )}
                    <button
                      type="button"
                      className="ov-icon-btn ov-hover-rose"
                      title={strings.panel.deleteSubtaskTitle}
                      aria-label={strings.panel.deleteSubtaskTitle}
                      onClick={() => props.onDeleteSubtask(step.id)}
                    >
                      <X size={11} />
                    </button>
                  </span>
                </li>
              );
            })}
          </ul>

          {allDone && (
            <div className="ov-steps-done-box" data-testid="steps-done-box">
              <span>{pick(locale, "全部步骤已完成 · 顺手点亮主任务？", "All steps done · Complete task?")}</span>
              <button type="button" className="ov-btn ov-btn-emerald" onClick={props.onCompleteTask}>
                {pick(locale, "点亮主任务", "Complete")}
              </button>
            </div>
          )}

          <div className="ov-card-step-add">
            <input
              ref={input}
              value={props.subtaskDraft}
              placeholder={pick(locale, "添加子任务，按 Enter...", "Add subtask, Enter...")}
              aria-label={pick(locale, "添加子任务，按 Enter...", "Add subtask, Enter...")}
              onChange={(e) => props.onChangeSubtaskDraft(e.target.value)}
              onKeyDown={onKey}
              {...ime.imeInputProps}
            />
            {props.subtaskDraft.trim() && (
              <button type="button" className="ov-chip" onClick={props.onAddSubtask}>
                {strings.panel.addSubtaskBtn}
              </button>
            )}
          </div>
        </div>
      )}
    </div>
  );
}
