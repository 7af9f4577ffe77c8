// The one-line time capsule: the tasks in focus in a carousel with their timers, an idle pill
// that offers the next task or a quick capture, alerts and celebrations as pills of their own,
// a hover toolbar beside the pill and popovers below it; docked, tucked and peeking at an edge.
// The view keeps the root the window measures and chooses the face; each face draws itself.
import type { CSSProperties } from "react";
import type { CapsuleViewProps } from "../AppRoot/viewProps";
import { CelebrationPill } from "./CelebrationPill";
import { capsuleFace } from "./capsuleState";
import { EdgeHandle } from "./EdgeHandle";
import { FocusedFace } from "./FocusedFace";
import { IdleFace } from "./IdleFace";
import { RestPill } from "./RestPill";
import { TaskAlertPill } from "./TaskAlertPill";
import { useCapsuleController } from "./useCapsuleController";
import "./CapsuleView.css";

export default function CapsuleView(props: CapsuleViewProps) {
  const c = useCapsuleController(props);
  const { dock, size, sizeKey, current } = c;
  const { activeTaskAlert, activePeriodicReminder } = props;
  const celebration = c.state.celebration;
  const face = capsuleFace({
    collapsed: dock.collapsed,
    taskAlert: Boolean(activeTaskAlert),
    restReminder: Boolean(activePeriodicReminder),
    celebrating: celebration !== null,
    hasCurrentTask: current !== null,
  });
  // Only the idle and focused pills follow the hover; the edge handle follows it on itself.
  const hoverHandlers =
    face === "idle" || face === "focused"
      ? { onMouseEnter: dock.onHoverEnter, onMouseLeave: dock.onHoverLeave }
      : undefined;
  return (
    <div
      ref={dock.rootRef}
      className={`ov-capsule-root ov-capsule-${sizeKey}${face === "edgeHandle" ? " ov-capsule-collapsed" : ""}`}
      data-dock-edge={dock.dockEdge}
      data-toolbar-side={dock.toolbarSide}
      data-testid="capsule-view"
      style={
        {
          "--capsule-title-size": `${size.titleFont}px`,
          "--capsule-meta-size": `${size.metaFont}px`,
        } as CSSProperties
      }
      {...hoverHandlers}
    >
      {face === "edgeHandle" ? <EdgeHandle c={c} /> : null}
      {face === "taskAlert" && activeTaskAlert ? <TaskAlertPill c={c} alert={activeTaskAlert} /> : null}
      {face === "rest" && activePeriodicReminder ? <RestPill c={c} title={activePeriodicReminder.title} /> : null}
      {face === "celebration" && celebration ? <CelebrationPill c={c} celebration={celebration} /> : null}
      {face === "idle" ? <IdleFace c={c} /> : null}
      {face === "focused" && current ? <FocusedFace c={c} task={current} /> : null}
    </div>
  );
}
