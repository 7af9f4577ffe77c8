// The face shown for 3.2 s after a task is completed from the capsule: a sprout, "+1", the
// task's title and an undo, over a rail that runs out with the time.
import { RotateCcw } from "lucide-react";
import type { CSSProperties } from "react";
import { pick } from "../lib/localeText";
import { SparkBurst, SproutIcon } from "../TaskVisuals";
import type { Celebration } from "./capsuleState";
import { IconButton } from "./IconButton";
import type { CapsuleController } from "./useCapsuleController";

export function CelebrationPill({ c, celebration }: { c: CapsuleController; celebration: Celebration }) {
  return (
    <div
      className="ov-capsule-pill ov-capsule-celebrate glass-capsule ov-celebrate-pill"
      data-testid="capsule-celebration"
      style={c.pillBox}
    >
      <span className="ov-capsule-sprout">
        <SproutIcon size={20} />
        <SparkBurst active />
      </span>
      <span className="ov-capsule-plus-one">+1</span>
      <span className="ov-capsule-title">{celebration.title}</span>
      <IconButton title={pick(c.locale, "撤销完成", "Undo")} onClick={c.undoCompletion}>
        <RotateCcw size={12} />
      </IconButton>
      <span
        className="ov-capsule-celebrate-rail ov-toast-rail"
        style={{ "--toast-duration": "3200ms" } as CSSProperties}
      />
    </div>
  );
}
