// The hover toolbar beside the pill: today's focus time, then for a task in focus the carousel
// steps, pause or resume, complete, steps, state, source and link buttons as the width model
// lets them fit; for the idle pill a new-task button. The dock buttons end both. While a drag
// runs without the toolbar, its room stays so that the pill keeps its place in the window.
import {
  ArrowUpRight,
  Check,
  ChevronLeft,
  ChevronRight,
  ExternalLink,
  ListChecks,
  Maximize2,
  PanelLeftClose,
  Pause,
  Pin,
  PinOff,
  Play,
  Sparkles,
} from "lucide-react";
import { BackendApi } from "../lib/backendApi";
import { pick } from "../lib/localeText";
import type { Task } from "../records";
import { nextFocusState } from "../TaskVisuals";
import { capsuleFocusStateLabel, type CapsuleToolbarPlan } from "./capsuleModel";
import { IconButton } from "./IconButton";
import type { CapsuleController } from "./useCapsuleController";

export function DragRoom({ c }: { c: CapsuleController }) {
  if (c.dock.dragRoom <= 0) return null;
  return <div className="ov-capsule-drag-room" data-testid="capsule-drag-room" style={{ height: c.dock.dragRoom }} />;
}

function DockButtons({ c }: { c: CapsuleController }) {
  const { dock, t } = c;
  return (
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
}

export function IdleToolbar({
  c,
  allDone,
  onNewTask,
}: {
  c: CapsuleController;
  allDone: boolean;
  onNewTask: () => void;
}) {
  const { locale } = c;
  const d = c.focusedText;
  return (
    <div className="ov-capsule-toolbar" data-testid="capsule-toolbar">
      <span
        className={`ov-capsule-time-chip ${allDone ? "is-done" : ""}`}
        title={pick(locale, `今日专注 ${d}`, `Focused ${d}`)}
      >
        <span className="ov-capsule-time-dot" />
        {c.sizeKey === "large" ? <span>{pick(locale, "今日", "Today")}</span> : null}
        <span>{d}</span>
      </span>
      <button
        type="button"
        className="ov-capsule-chip-btn"
        title={pick(locale, "新建任务", "New task")}
        onClick={onNewTask}
      >
        {pick(locale, "新建", "New")}
      </button>
      <DockButtons c={c} />
    </div>
  );
}

export interface FocusedToolbarProps {
  c: CapsuleController;
  task: Task;
  plan: CapsuleToolbarPlan;
  focusState: string;
  running: boolean;
  link: string | null;
}

export function FocusedToolbar({ c, task, plan, focusState, running, link }: FocusedToolbarProps) {
  const { props, t, locale, subtasks, subtasksDone } = c;
  const d = c.focusedText;
  const iconSize = plan.tightIcons ? 11 : 12;
  const latestAiActivity = props.latestAiActivity;
  const stateBadgeStyle =
    focusState === "needs_attention" ? "is-attention" : focusState === "waiting" ? "is-waiting" : "is-focusing";
  return (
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
      <span className="ov-capsule-time-chip" title={pick(locale, `今日专注 ${d}`, `Focused ${d}`)}>
        <span className="ov-capsule-time-dot" />
        {plan.showDurationPrefix ? <span>{pick(locale, "今日", "Today")}</span> : null}
        <span>{d}</span>
      </span>
      {c.carousel.length > 1 ? (
        <span className="ov-capsule-pair">
          <IconButton title="Previous task" onClick={() => c.step(-1)}>
            <ChevronLeft size={iconSize} />
          </IconButton>
          <IconButton title="Next task" onClick={() => c.step(1)}>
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
      <IconButton title={t.completeTitle} className="ov-capsule-complete-btn" onClick={() => c.completeTask(task)}>
        <Check size={iconSize} />
      </IconButton>
      {plan.showSubtasksButton ? (
        <IconButton
          title={plan.showSubtaskCount ? t.subtasksTitle : `${t.subtasksTitle} (${subtasksDone}/${subtasks.length})`}
          onClick={c.toggleSubtaskPanel}
        >
          <ListChecks size={iconSize} />
          {plan.showSubtaskCount ? <span>{`${subtasksDone}/${subtasks.length}`}</span> : null}
        </IconButton>
      ) : null}
      {plan.showFocusStateBadge ? (
        <button
          type="button"
          className={`ov-capsule-state-badge ${stateBadgeStyle}`}
          title={pick(locale, "切换状态", "Switch state")}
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
      <DockButtons c={c} />
    </div>
  );
}
