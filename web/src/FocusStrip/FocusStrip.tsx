// The bar of tasks in focus at the top of the panel's list: each row shows its state, its timer
// control, the next open step and, unfolded, every step. Every action goes out through a callback;
// the strip itself calls no command.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { ArrowUpRight, Check, ChevronDown, ChevronRight, Pause, Play, Plus, X } from "lucide-react";
import type { Subtask, Task } from "../records";
import { getStrings, type Locale } from "../i18n/strings";
import { hasFocusMetadata } from "../lib/dates";
import { useImeGuard } from "../lib/useImeGuard";
import { FocusStateIndicator, nextFocusState } from "../TaskVisuals";
import "./FocusStrip.css";

/** How long a single click on a title waits for a second one before it counts. */
const SINGLE_CLICK_MS = 190;
const NEXT_STEP_POP_MS = 400;
const LIST_POP_MS = 480;

export interface FocusStripProps {
  focusedTasks: readonly Task[];
  locale: Locale;
  collapsed: boolean;
  showFocusStateBadges?: boolean;
  highlightedTaskIds?: ReadonlySet<string> | readonly string[];
  onToggleCollapse: () => void;
  onToggleFocus: (id: string) => void;
  onToggleComplete: (task: Task) => void;
  onStopFocus: (id: string) => void;
  onSetFocusState: (id: string, state: string) => void;
  onJumpToSource: (id: string) => void;
  onToggleSubtask?: (subtaskId: string) => void;
  onAddSubtask?: (taskId: string, title: string) => void;
}

const isRunning = (task: Task) => task.isFocused && task.focusStartedAt !== null;
const stateOf = (task: Task) => task.focusState || "focusing";

function hasSource(task: Task): boolean {
  return Boolean(task.sourceApp || task.sourceBundleId || task.sourceWindowTitle || (task.sourcePid ?? 0) !== 0);
}

function badgeFor(task: Task, en: boolean): { label: string; tone: "emerald" | "indigo" | "accent" } {
  const state = stateOf(task);
  if (state === "needs_attention") return { label: en ? "Review" : "待确认", tone: "emerald" };
  if (state === "waiting") {
    if (task.sourceApp) return { label: en ? `Waiting · ${task.sourceApp}` : "AI 处理中", tone: "indigo" };
    return { label: en ? "Waiting" : "等待回复", tone: "indigo" };
  }
  if (isRunning(task)) return { label: en ? "Active" : "专注", tone: "accent" };
  return { label: en ? "Paused" : "已暂停", tone: "accent" };
}

function isHighlighted(ids: FocusStripProps["highlightedTaskIds"], id: string): boolean {
  if (!ids) return false;
  return "has" in ids ? ids.has(id) : ids.includes(id);
}

export function FocusStrip(props: FocusStripProps) {
  const { focusedTasks, locale, collapsed, onToggleCollapse } = props;
  const en = locale === "en";
  const strings = getStrings(locale).panel;
  const [expandedId, setExpandedId] = useState<string | null>(null);
  const [stepText, setStepText] = useState("");
  const [popping, setPopping] = useState<{ id: string; wash: boolean } | null>(null);
  const popTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const clickTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const ime = useImeGuard();

  useEffect(
    () => () => {
      if (popTimer.current) clearTimeout(popTimer.current);
      if (clickTimer.current) clearTimeout(clickTimer.current);
    },
    [],
  );

  if (focusedTasks.length === 0) return null;

  const pop = (subtaskId: string, wash: boolean, ms: number) => {
    if (popTimer.current) clearTimeout(popTimer.current);
    setPopping({ id: subtaskId, wash });
    popTimer.current = setTimeout(() => {
      popTimer.current = null;
      setPopping((current) => (current?.id === subtaskId ? null : current));
    }, ms);
  };

  const toggleExpanded = (id: string) => setExpandedId((current) => (current === id ? null : id));

  const onTitleClick = (task: Task) => {
    if (clickTimer.current) clearTimeout(clickTimer.current);
    clickTimer.current = setTimeout(() => {
      clickTimer.current = null;
      // Only a paused row becomes the primary focus; a running one is left alone.
      if (!isRunning(task)) props.onToggleFocus(task.id);
    }, SINGLE_CLICK_MS);
  };

  const onTitleDoubleClick = (task: Task) => {
    if (clickTimer.current) clearTimeout(clickTimer.current);
    clickTimer.current = null;
    toggleExpanded(task.id);
  };

  const onStepKeyDown = (event: KeyboardEvent<HTMLInputElement>, taskId: string) => {
    if (event.key !== "Enter" || ime.isImeEvent(event)) return;
    event.preventDefault();
    const title = stepText.trim();
    if (title === "" || !props.onAddSubtask) return;
    setStepText("");
    props.onAddSubtask(taskId, title);
  };

  const headerTask = focusedTasks.find(isRunning) ?? focusedTasks[0];
  const anyExpanded = focusedTasks.some((t) => t.id === expandedId);

  return (
    <section className="ov-focus-strip" aria-label={strings.focusStripTitle(focusedTasks.length)}>
      <button
        type="button"
        className="ov-focus-strip-header"
        title={collapsed ? strings.focusStripExpand : strings.focusStripCollapse}
        aria-expanded={!collapsed}
        onClick={onToggleCollapse}
      >
        {collapsed ? <ChevronRight size={14} aria-hidden="true" /> : <ChevronDown size={14} aria-hidden="true" />}
        <span className="ov-focus-strip-title">
          {strings.focusStripTitle(focusedTasks.length)}
          {collapsed ? <span className="ov-focus-strip-current"> · {headerTask.title}</span> : null}
        </span>
      </button>
      {collapsed ? null : (
        <div className="ov-focus-strip-rows ov-scroll" style={{ maxHeight: anyExpanded ? 220 : 124 }}>
          {focusedTasks.map((task) => {
            const running = isRunning(task);
            const state = stateOf(task);
            const expanded = expandedId === task.id;
            const subtasks: Subtask[] = task.subtasks ?? [];
            const done = subtasks.filter((s) => s.completed).length;
            const nextStep = subtasks.find((s) => !s.completed);
            const badge = hasFocusMetadata(task, props.showFocusStateBadges ?? false) ? badgeFor(task, en) : null;
            const titleTip = `${task.title}\n${
              running
                ? en
                  ? "Currently focusing · Double-click to expand title & steps"
                  : "当前主专注项｜双击展开完整标题与子步骤"
                : en
                  ? "Click to make primary focus · Double-click to expand title & steps"
                  : "单击切为主专注项｜双击展开完整标题与子步骤"
            }`;
            const classes = ["ov-focus-row"];
            if (isHighlighted(props.highlightedTaskIds, task.id)) classes.push("ov-ai-ripple");
            return (
              <div
                key={task.id}
                className={classes.join(" ")}
                data-testid="focus-row"
                data-state={state}
                data-running={running ? "true" : "false"}
                data-expanded={expanded ? "true" : "false"}
              >
                <div className="ov-focus-row-main">
                  <button
                    type="button"
                    className="ov-focus-complete"
                    title={strings.complete}
                    aria-label={strings.complete}
                    onClick={() => props.onToggleComplete(task)}
                  >
                    <Check size={10} aria-hidden="true" />
                  </button>
                  <div
                    className="ov-focus-row-title"
                    title={titleTip}
                    onClick={() => onTitleClick(task)}
                    onDoubleClick={() => onTitleDoubleClick(task)}
                  >
                    <FocusStateIndicator focusState={state} isRunning={running} size="sm" />
                    <span className="ov-focus-row-text" data-wrap={expanded ? "true" : "false"}>
                      {task.title}
                    </span>
                    {task.attentionMessage ? (
                      <span className="ov-focus-row-attention">· {task.attentionMessage}</span>
                    ) : null}
                  </div>
                  {subtasks.length > 0 ? (
                    <button
                      type="button"
                      className="ov-focus-row-count tabular-nums"
                      data-active={expanded ? "true" : "false"}
                      title={en ? "Toggle subtasks" : "展开/收起子步骤"}
                      onClick={() => toggleExpanded(task.id)}
                    >
                      {done}/{subtasks.length}
                    </button>
                  ) : null}
                  {badge ? (
                    <button
                      type="button"
                      className="ov-focus-badge"
                      data-tone={badge.tone}
                      title={
                        en
                          ? "Click to switch state: Focusing → Waiting → Needs Review"
                          : "点击切换协同状态：专注中 → 等待回复/AI → 待确认"
                      }
                      onClick={() => props.onSetFocusState(task.id, nextFocusState(state))}
                    >
                      {badge.label}
                    </button>
                  ) : null}
                  {hasSource(task) ? (
                    <button
                      type="button"
                      className="ov-focus-icon ov-focus-jump"
                      title={strings.jumpSourceTitle(task.sourceApp)}
                      aria-label={strings.jumpSourceTitle(task.sourceApp)}
                      onClick={() => props.onJumpToSource(task.id)}
                    >
                      <ArrowUpRight size={13} aria-hidden="true" />
                    </button>
                  ) : null}
                  <button
                    type="button"
                    className="ov-focus-icon"
                    title={running ? strings.pause : strings.resume}
                    aria-label={running ? strings.pause : strings.resume}
                    onClick={() => props.onToggleFocus(task.id)}
                  >
                    {running ? <Pause size={12} aria-hidden="true" /> : <Play size={12} aria-hidden="true" />}
                  </button>
                  <button
                    type="button"
                    className="ov-focus-icon ov-focus-stop"
                    title={en ? "Return to Next queue" : "退回下方待排队"}
                    aria-label={en ? "Return to Next queue" : "退回下方待排队"}
                    onClick={() => props.onStopFocus(task.id)}
                  >
                    <X size={12} aria-hidden="true" />
                  </button>
                </div>
                {running && !expanded && nextStep ? (
                  <div className="ov-focus-next">
                    {props.onToggleSubtask ? (
                      <button
                        type="button"
                        className={`ov-focus-check ${popping?.id === nextStep.id ? "ov-check-pop" : ""}`}
                        title={en ? "Complete next step" : "一键点亮当前下一步"}
                        aria-label={en ? "Complete next step" : "一键点亮当前下一步"}
                        onClick={() => {
                          pop(nextStep.id, false, NEXT_STEP_POP_MS);
                          props.onToggleSubtask?.(nextStep.id);
                        }}
                      />
                    ) : null}
                    <button
                      type="button"
                      className="ov-focus-next-text"
                      title={en ? "Click to view all steps" : "点击展开全部子步骤"}
                      onClick={() => setExpandedId(task.id)}
                    >
                      <span className="ov-focus-next-label">{en ? "Next:" : "下一步:"}</span> {nextStep.title}
                    </button>
                  </div>
                ) : null}
                {expanded ? (
                  <div className="ov-focus-steps">
                    {subtasks.map((subtask) => (
                      <button
                        type="button"
                        key={subtask.id}
                        className={`ov-focus-step ${popping?.id === subtask.id && popping.wash ? "ov-subtask-done-wash" : ""}`}
                        data-completed={subtask.completed ? "true" : "false"}
                        onClick={() => {
                          if (!subtask.completed) pop(subtask.id, true, LIST_POP_MS);
                          props.onToggleSubtask?.(subtask.id);
                        }}
                      >
                        <span
                          className={`ov-focus-check ${popping?.id === subtask.id ? "ov-check-pop" : ""}`}
                          data-checked={subtask.completed ? "true" : "false"}
                          aria-hidden="true"
                        >
                          {subtask.completed ? <Check size={9} strokeWidth={3} /> : null}
                        </span>
                        <span className="ov-focus-step-title">{subtask.title}</span>
                      </button>
                    ))}
                    {props.onAddSubtask ? (
                      <label className="ov-focus-add-step">
                        <Plus size={12} aria-hidden="true" />
                        <input
                          type="text"
                          value={stepText}
                          placeholder={en ? "Add step..." : "添加子步骤（回车）..."}
                          onChange={(event) => setStepText(event.target.value)}
                          onKeyDown={(event) => onStepKeyDown(event, task.id)}
                          {...ime.imeInputProps}
                        />
                      </label>
                    ) : null}
                  </div>
                ) : null}
              </div>
            );
          })}
        </div>
      )}
    </section>
  );
}

export default FocusStrip;
