// The face of a rest reminder: its title, the button that dismisses it and a ten-minute snooze.
import { Coffee } from "lucide-react";
import { PetSprite } from "../PetCompanion/PetSprite";
import type { CapsuleController } from "./useCapsuleController";

export function RestPill({ c, title }: { c: CapsuleController; title: string }) {
  const { dock, props, prefs, t } = c;
  return (
    <div
      className={`ov-capsule-pill ov-capsule-rest glass-capsule ${c.pillAnimation}`}
      data-dock-edge={dock.dockEdge}
      data-testid="capsule-rest"
      style={{ ...c.pillBox, height: 36 }}
      onPointerDown={dock.onAlertPointerDown}
    >
      {prefs.petMode === "both" ? (
        <PetSprite variant={prefs.petVariant} mood="reminder" size={20} />
      ) : (
        <Coffee size={14} className="ov-capsule-rest-icon" />
      )}
      <span className="ov-capsule-title">{title}</span>
      <button type="button" className="ov-capsule-chip-btn is-primary" onClick={props.onDismissPeriodic}>
        {t.gotIt}
      </button>
      <button type="button" className="ov-capsule-chip-btn" title={t.snooze10mTitle} onClick={props.onSnoozePeriodic}>
        +10m
      </button>
    </div>
  );
}
