// The face of a task alert: its title, focus and defer-an-hour for a task's own alert, and the
// button that dismisses it. A press on it may drag the window. The message takes two lines of
// the pill where one is too short for it, and the pointer on the alert opens its whole text in a
// card below, in room the window asks for.
import { TriangleAlert } from "lucide-react";
import type { ActiveTaskAlert } from "../AppRoot/viewProps";
import { pick } from "../lib/localeText";
import type { CapsuleController } from "./useCapsuleController";
import { clipText, TOOLTIP_CHARS } from "../lib/clipText";

export function TaskAlertPill({ c, alert }: { c: CapsuleController; alert: ActiveTaskAlert }) {
  const { dock, props, locale } = c;
  const taskId = alert.taskId;
  return (
    <div
      className="ov-capsule-alert-stack"
      onMouseEnter={() => c.setAlertHovered(true)}
      onMouseLeave={() => c.setAlertHovered(false)}
    >
      <div
        className={`ov-capsule-pill ov-capsule-alert glass-capsule ${c.pillAnimation}`}
        data-dock-edge={dock.dockEdge}
        data-testid="capsule-task-alert"
        style={{ ...c.pillBox, height: 38 }}
        title={`${alert.subtitle} · ${clipText(alert.title, TOOLTIP_CHARS)}`}
        onPointerDown={dock.onAlertPointerDown}
      >
        <TriangleAlert size={14} className="ov-capsule-alert-icon" />
        <span className="ov-capsule-title ov-capsule-alert-text" data-testid="capsule-task-alert-text">
          {alert.title}
        </span>
        {taskId ? (
          <>
            <button type="button" className="ov-capsule-chip-btn" onClick={() => void props.onFocusAlertTask(taskId)}>
              {pick(locale, "专注", "Focus")}
            </button>
            <button
              type="button"
              className="ov-capsule-chip-btn"
              title={pick(locale, "顺延 1 小时", "Defer 1 hour")}
              onClick={() => void props.onDeferAlertTask(taskId)}
            >
              +1h
            </button>
          </>
        ) : null}
        <button type="button" className="ov-capsule-chip-btn is-primary" onClick={props.onDismissTaskAlert}>
          {c.t.gotIt}
        </button>
      </div>
      {c.alertDetailShown ? (
        <div className="ov-capsule-popover ov-capsule-alert-detail" data-testid="capsule-task-alert-detail">
          <div className="ov-capsule-alert-detail-kind">{alert.subtitle}</div>
          <div className="ov-capsule-alert-detail-text">{alert.title}</div>
        </div>
      ) : null}
    </div>
  );
}
