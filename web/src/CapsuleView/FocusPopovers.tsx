// The focused pill's popovers: the quick switch (the current task's first steps and the other
// tasks to switch to), the list of the tasks in focus shown while hovered, and the subtask panel
// with its add field.
import { ArrowUpRight, Check, Pause, Play, Plus, X } from "lucide-react";
import { pick } from "../lib/localeText";
import type { Task } from "../records";
import { FocusStateIndicator } from "../TaskVisuals";
import { SWITCH_TASK_ROW, switchListRowsShown } from "./capsuleLayout";
import { taskHasSource } from "./capsuleTasks";
import { IconButton } from "./IconButton";
import type { CapsuleController } from "./useCapsuleController";

export function SwitchMenu({ c }: { c: CapsuleController }) {
  const { locale, props, subtasks, subtasksDone, switchList } = c;
  return (
    <div
      className="ov-capsule-popover ov-capsule-popover-enter ov-capsule-switch-menu"
      data-testid="capsule-switch-menu"
      // The gap above it is part of the room.
      style={{ maxHeight: Math.max(0, c.dock.roomBelow - 4) }}
    >
      {subtasks.length > 0 ? (
        <>
          <div className="ov-capsule-popover-head">
            <span>
              {pick(
                locale,
                `当前步骤 (${subtasksDone}/${subtasks.length})`,
                `Steps (${subtasksDone}/${subtasks.length})`,
              )}
            </span>
            <button
              type="button"
              className="ov-capsule-link-btn"
              onClick={() => {
                c.setSwitchMenu(false);
                c.openSubtaskPanel();
              }}
            >
              {pick(locale, "管理步骤", "Manage")}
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
        <span>{pick(locale, "快切专注任务", "Quick Switch Task")}</span>
        <IconButton title={pick(locale, "关闭", "Close")} onClick={() => c.setSwitchMenu(false)}>
          <X size={10} />
        </IconButton>
      </div>
      {switchList.length === 0 ? (
        <div className="ov-capsule-empty">{pick(locale, "今日暂无其他待办任务", "No other pending tasks today")}</div>
      ) : (
        <div
          className="ov-capsule-switch-list"
          data-testid="capsule-switch-list"
          style={{
            maxHeight: switchListRowsShown(c.dock.roomBelow, subtasks.length, switchList.length) * SWITCH_TASK_ROW,
          }}
        >
          {switchList.map((item) => (
            <button
              key={item.id}
              type="button"
              className="ov-capsule-row"
              onClick={() => {
                c.selectTask(item);
                c.setSwitchMenu(false);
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
                {item.isFocused ? pick(locale, "切换", "Switch") : pick(locale, "开始", "Start")}
              </span>
            </button>
          ))}
        </div>
      )}
      <button
        type="button"
        className="ov-capsule-chip-btn ov-capsule-open-panel"
        onClick={() => {
          c.setSwitchMenu(false);
          c.dock.expandToPanel();
        }}
      >
        {pick(locale, "展开主面板", "Open Main Panel")}
      </button>
    </div>
  );
}

export function FocusList({ c, current }: { c: CapsuleController; current: Task }) {
  const { props, t } = c;
  return (
    <div className="ov-capsule-popover ov-capsule-focus-list" data-testid="capsule-focus-list">
      {c.carousel.map((item) => {
        const itemRunning = item.focusStartedAt !== null;
        return (
          <div
            key={item.id}
            className={`ov-capsule-focus-row ${item.id === current.id ? "is-current" : ""} ${
              item.focusState === "needs_attention" ? "is-attention" : ""
            }`}
          >
            <button type="button" className="ov-capsule-focus-title" onClick={() => c.selectTask(item)}>
              <FocusStateIndicator focusState={item.focusState} isRunning={itemRunning} size="sm" />
              <span>{item.title}</span>
            </button>
            {taskHasSource(item) ? (
              <IconButton title={t.jumpSourceTitle(item.sourceApp)} onClick={() => void props.onJumpToSource(item.id)}>
                <ArrowUpRight size={11} />
              </IconButton>
            ) : null}
            <IconButton title={itemRunning ? t.pause : t.resume} onClick={() => void props.onToggleFocus(item.id)}>
              {itemRunning ? <Pause size={11} /> : <Play size={11} />}
            </IconButton>
            <IconButton title={t.complete} onClick={() => c.completeTask(item)}>
              <Check size={11} />
            </IconButton>
            <IconButton title={t.unfocus} onClick={() => void props.onStopFocus(item.id)}>
              <X size={11} />
            </IconButton>
          </div>
        );
      })}
    </div>
  );
}

export function SubtaskPanel({ c, current }: { c: CapsuleController; current: Task }) {
  const { t, ime, state, subtasks, subtasksDone } = c;
  return (
    <div
      className={`ov-capsule-popover ${state.subtaskClosing ? "ov-capsule-popover-exit" : "ov-capsule-popover-enter"}`}
      data-testid="capsule-subtasks"
    >
      <div className="ov-capsule-popover-head">
        <span>{t.subtaskProgressTitle(subtasksDone, subtasks.length)}</span>
        <IconButton title={t.collapseSubtasksTitle} onClick={c.closeSubtaskPanelAnimated}>
          <X size={10} />
        </IconButton>
      </div>
      <div className="ov-capsule-subtask-list" ref={c.refs.subtaskListRef}>
        {subtasks.length === 0 ? <div className="ov-capsule-empty">{t.noSubtasksHint}</div> : null}
        {subtasks.map((sub) => (
          <button
            key={sub.id}
            type="button"
            className={`ov-capsule-row ${sub.completed ? "is-done" : ""}`}
            onClick={() => c.toggleSubtaskCheck(sub)}
          >
            <span
              className={`ov-capsule-square-check ${sub.completed ? "is-done" : ""} ${
                state.poppedSubtask === sub.id ? "ov-check-pop" : ""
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
          void c.submitSubtask();
        }}
      >
        <Plus size={11} />
        <input
          ref={c.refs.subtaskInputRef}
          className="ov-capsule-input"
          value={state.subtaskText}
          placeholder={t.addSubtaskPlaceholder}
          onChange={(event) => c.dispatch({ type: "subtaskText", text: event.target.value })}
          onKeyDown={(event) => {
            if (event.key === "Enter" && ime.isImeEvent(event)) event.preventDefault();
          }}
          {...ime.imeInputProps}
        />
      </form>
      {subtasks.length > 0 && subtasksDone === subtasks.length ? (
        <div className="ov-capsule-all-done">
          <span>{t.allSubtasksDone}</span>
          <button type="button" className="ov-capsule-chip-btn is-primary" onClick={() => c.completeTask(current)}>
            {t.completeMainTask}
          </button>
        </div>
      ) : null}
    </div>
  );
}
