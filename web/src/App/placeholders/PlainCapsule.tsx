// Stand-in of the time capsule: the current focus task in one line, and the way back.
import { Maximize2 } from "lucide-react";
import { getStrings } from "../../i18n/strings";
import type { CapsuleViewProps } from "../viewProps";

export default function PlainCapsule(props: CapsuleViewProps) {
  const strings = getStrings(props.locale);
  const current = props.focusedTasks.find((t) => t.focusStartedAt) ?? props.focusedTasks[0] ?? props.todayPendingTasks[0];
  return (
    <div className="ov-plain-capsule" data-testid="plain-capsule">
      <span className="ov-plain-title">{current?.title ?? "—"}</span>
      <button type="button" title={strings.capsule.expandPanelTitle} onClick={() => void props.onExpandPanel()}>
        <Maximize2 size={14} />
      </button>
    </div>
  );
}
