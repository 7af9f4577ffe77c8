// Today's focus at a glance: the switch with a small ring, four bars and the day's completion
// dots, and the board it opens with the focused time and the done board of sprouts.
import { ChevronDown } from "lucide-react";
import { useState } from "react";
import type { Task } from "../records";
import { pick } from "../lib/localeText";
import { useAccordion } from "../lib/useAccordion";
import { formatDuration, SproutIcon } from "../TaskVisuals";
import { focusFigures, LARGE_RING, SMALL_RING } from "./panelLogic";
import { clipText, TOOLTIP_CHARS } from "../lib/clipText";

const MAX_DOTS = 5;

/** A progress ring: a track and an accent arc of `length` drawn back by `offset`. */
function Ring({
  size,
  radius,
  length,
  offset,
  testId,
}: {
  size: number;
  radius: number;
  length: number;
  offset: number;
  testId: string;
}) {
  const c = size / 2;
  return (
    <svg width={size} height={size} viewBox={`0 0 ${size} ${size}`} aria-hidden="true">
      <circle cx={c} cy={c} r={radius} className="ov-ring-track" />
      <circle
        cx={c}
        cy={c}
        r={radius}
        className="ov-ring-fill"
        strokeDasharray={length}
        strokeDashoffset={offset}
        transform={`rotate(-90 ${c} ${c})`}
        data-testid={testId}
      />
    </svg>
  );
}
const MAX_SPROUTS = 8;

export function FocusBoardSwitch(props: {
  locale: string;
  todayFocusedSec: number;
  completedCount: number;
  open: boolean;
  onToggle: () => void;
}) {
  const figures = focusFigures(props.todayFocusedSec);
  const dots = Math.min(MAX_DOTS, props.completedCount);
  const rest = props.completedCount - dots;
  return (
    <button
      type="button"
      className="ov-board-switch"
      title={pick(props.locale, "专注看板", "Focus Board")}
      aria-expanded={props.open}
      data-testid="focus-board-switch"
      onClick={props.onToggle}
    >
      <Ring size={18} radius={7} length={SMALL_RING} offset={figures.smallOffset} testId="small-ring" />
      <span className="ov-board-bars ov-board-bars-small">
        {figures.bars.slice(0, 4).map((height, i) => (
          <span key={i} style={{ height: `${Math.max(28, height)}%`, opacity: 0.55 + 0.12 * i }} />
        ))}
      </span>
      <span className="ov-board-sep" />
      <span className="ov-board-dots" data-testid="board-dots">
        {props.completedCount === 0 ? (
          <span className="ov-board-dot ov-board-dot-hollow" />
        ) : (
          Array.from({ length: dots }, (_, i) => <span key={i} className="ov-board-dot" />)
        )}
        {rest > 0 && <span className="ov-board-more">+{rest}</span>}
      </span>
      <ChevronDown size={12} className={`ov-board-chevron ${props.open ? "ov-board-chevron-open" : ""}`} />
    </button>
  );
}

export function FocusBoard(props: {
  locale: string;
  open: boolean;
  todayFocusedSec: number;
  completedToday: Task[];
  onReopen: (task: Task) => void;
}) {
  const { locale, completedToday } = props;
  const [chosenId, setChosenId] = useState<string | null>(null);
  const fold = useAccordion(props.open);
  const figures = focusFigures(props.todayFocusedSec);
  const chosen = completedToday.find((t) => t.id === chosenId) ?? completedToday[0] ?? null;
  return (
    <div className="ov-accordion ov-focus-board" data-open={fold.expanded ? "true" : "false"} data-testid="focus-board">
      {fold.mounted && (
        <div className="ov-focus-board-inner">
          <div className="ov-bento-card" title={pick(locale, "今日已专注时长", "Focused time today")}>
            <span className="ov-bento-label">{pick(locale, "已专注时长", "Focused Time")}</span>
            <div className="ov-bento-figure">
              <Ring size={44} radius={18} length={LARGE_RING} offset={figures.largeOffset} testId="large-ring" />
              <strong className="ov-bento-value">
                {formatDuration(props.todayFocusedSec, locale === "en" ? "en" : "zh-CN")}
              </strong>
              <span className="ov-board-bars">
                {figures.bars.map((height, i) => (
                  <span key={i} data-testid="board-bar" style={{ height: `${height}%`, opacity: 0.4 + 0.14 * i }} />
                ))}
              </span>
            </div>
            <span className="ov-bento-hint">
              {figures.minutes === 0
                ? pick(locale, "开始专注即自动累计", "Auto-tracks while focusing")
                : pick(locale, "按自己的节奏稳步累积", "Steady pace · no daily cap")}
            </span>
          </div>
          <div className="ov-bento-card" title={pick(locale, "已完成看板", "Completed board")}>
            <span className="ov-bento-label">
              {pick(locale, "已专注看板", "Done Board")}
              <span className="ov-bento-count">
                {pick(locale, `${completedToday.length} 项`, String(completedToday.length))}
              </span>
            </span>
            {completedToday.length === 0 ? (
              <span className="ov-bento-hint">
                {pick(locale, "完成 1 项即点亮 1 颗嫩芽", "Finish a task to light a sprout")}
              </span>
            ) : (
              <>
                <div className="ov-sprout-row">
                  {completedToday.slice(0, MAX_SPROUTS).map((task) => (
                    <button
                      key={task.id}
                      type="button"
                      title={clipText(task.title, TOOLTIP_CHARS)}
                      data-testid="done-sprout"
                      className={`ov-sprout-btn ${chosen?.id === task.id ? "ov-sprout-chosen" : ""}`}
                      onClick={() => setChosenId(task.id)}
                    >
                      <SproutIcon size={18} />
                    </button>
                  ))}
                </div>
                {chosen && (
                  <div className="ov-sprout-chosen-row">
                    <span className="ov-sprout-title">{chosen.title}</span>
                    <button
                      type="button"
                      className="ov-chip ov-chip-mini"
                      title={pick(locale, "恢复为待办", "Restore to pending")}
                      onClick={() => props.onReopen(chosen)}
                    >
                      ↺
                    </button>
                  </div>
                )}
              </>
            )}
          </div>
        </div>
      )}
    </div>
  );
}
