// The face of a capsule tucked into its edge: a handle with a bar for each of the first three
// tasks in focus; hovering it brings the capsule out, a click too.
import type { Task } from "../records";
import { edgeBarColor } from "./capsuleTasks";
import type { CapsuleController } from "./useCapsuleController";

export function EdgeHandle({ c }: { c: CapsuleController }) {
  const { dock, t } = c;
  const bars: (Task | undefined)[] = c.carousel.slice(0, 3);
  return (
    <button
      type="button"
      className={`ov-edge-handle ov-edge-handle-in ${c.state.aiPulse ? "ov-capsule-ai-pulse" : ""}`}
      data-dock-edge={dock.dockEdge === "none" ? "left" : dock.dockEdge}
      title={t.hoverToExpandTitle}
      aria-label={t.hoverToExpandTitle}
      onMouseEnter={dock.onHoverEnter}
      onMouseLeave={dock.onHoverLeave}
      onClick={() => void dock.expandFromEdge(false, false)}
    >
      {(bars.length > 0 ? bars : [undefined]).map((task, i) => (
        <span key={task?.id ?? i} className="ov-edge-bar ov-edge-glow" style={{ background: edgeBarColor(task) }} />
      ))}
      {dock.dockEdge === "left" || dock.dockEdge === "right" || dock.dockEdge === "none" ? (
        <span className="ov-edge-chevron">{dock.dockEdge === "right" ? "‹" : "›"}</span>
      ) : null}
    </button>
  );
}
