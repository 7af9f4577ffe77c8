// The line above the task list that offers to bring unfinished tasks of earlier days into today,
// or to drop them all.
import { History } from "lucide-react";
import type { Task } from "../records";
import { getStrings, type Locale } from "../i18n/strings";
import "./RolloverBanner.css";

export interface RolloverBannerProps {
  rolloverTasks: readonly Task[];
  locale: Locale;
  onMoveAll: () => void;
  onAbandonAll: () => void;
}

export function RolloverBanner({ rolloverTasks, locale, onMoveAll, onAbandonAll }: RolloverBannerProps) {
  if (rolloverTasks.length === 0) return null;
  const strings = getStrings(locale).panel;
  return (
    <div className="ov-rollover-banner" role="region" aria-label={locale === "en" ? "Carried over" : "昨日遗留"}>
      <History size={14} className="ov-rollover-icon" aria-hidden="true" />
      <span className="ov-rollover-text">
        {strings.rolloverPrefix}
        <strong className="tabular-nums">{rolloverTasks.length}</strong>
        {strings.rolloverSuffix}
      </span>
      <button type="button" className="ov-rollover-move" onClick={onMoveAll}>
        {strings.moveAll}
      </button>
      <button type="button" className="ov-rollover-dismiss" onClick={onAbandonAll}>
        {strings.ignoreAll}
      </button>
    </div>
  );
}

export default RolloverBanner;
