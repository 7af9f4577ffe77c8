// The idle pill's popovers: the pick list of today's pending tasks, and the capture field that
// creates a task and focuses it. A press outside either closes it.
import { X } from "lucide-react";
import { pick } from "../lib/localeText";
import { priorityColor } from "../TaskVisuals";
import { IconButton } from "./IconButton";
import type { CapsuleController } from "./useCapsuleController";

export function PickPopover({ c }: { c: CapsuleController }) {
  const { locale, props } = c;
  return (
    <div ref={c.refs.idlePopoverRef} className="ov-capsule-popover ov-capsule-popover-enter" data-testid="capsule-pick">
      <div className="ov-capsule-popover-head">
        <span>{pick(locale, "选择今日待办立即专注", "Pick a task to focus")}</span>
        <IconButton title={pick(locale, "关闭", "Close")} onClick={() => c.setIdlePopover("none")}>
          <X size={10} />
        </IconButton>
      </div>
      {c.pending.slice(0, 5).map((task) => (
        <button
          key={task.id}
          type="button"
          className="ov-capsule-row"
          onClick={() => {
            c.setIdlePopover("none");
            void props.onToggleFocus(task.id);
          }}
        >
          <span className="ov-capsule-dot" style={{ background: priorityColor(task.priority).color }} />
          <span className="ov-capsule-row-title">{task.title}</span>
          <span className="ov-capsule-row-action">{pick(locale, "开跑", "Start")}</span>
        </button>
      ))}
      <div className="ov-capsule-popover-foot">
        <button type="button" className="ov-capsule-chip-btn" onClick={() => c.setIdlePopover("capture")}>
          {pick(locale, "新建任务", "New Task")}
        </button>
        <button
          type="button"
          className="ov-capsule-chip-btn"
          onClick={() => {
            c.setIdlePopover("none");
            c.dock.expandToPanel();
          }}
        >
          {pick(locale, "主面板", "Panel")}
        </button>
      </div>
    </div>
  );
}

export function CapturePopover({ c }: { c: CapsuleController }) {
  const { locale, ime, state } = c;
  return (
    <div
      ref={c.refs.idlePopoverRef}
      className="ov-capsule-popover ov-capsule-popover-enter"
      data-testid="capsule-capture"
    >
      <div className="ov-capsule-popover-head">
        <span>{pick(locale, "输入后回车即创建并专注", "Press Enter to create & focus")}</span>
        <IconButton title={pick(locale, "关闭", "Close")} onClick={() => c.setIdlePopover("none")}>
          <X size={10} />
        </IconButton>
      </div>
      <form
        className="ov-capsule-capture-form"
        onSubmit={(event) => {
          event.preventDefault();
          void c.submitCapture();
        }}
      >
        <input
          ref={c.refs.captureRef}
          className="ov-capsule-input"
          value={state.captureText}
          placeholder={pick(locale, "例如：必做 写周报 30m…", "e.g. Must draft report 30m…")}
          onChange={(event) => c.dispatch({ type: "captureText", text: event.target.value })}
          onKeyDown={(event) => {
            if (event.key === "Escape") c.setIdlePopover("none");
            else if (event.key === "Enter" && ime.isImeEvent(event)) event.preventDefault();
          }}
          {...ime.imeInputProps}
        />
        <button
          type="submit"
          className="ov-capsule-chip-btn is-primary"
          disabled={!state.captureText.trim() || state.capturing}
        >
          {pick(locale, "开跑", "Go")}
        </button>
      </form>
    </div>
  );
}
