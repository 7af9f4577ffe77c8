// The editor of a task's time range: presets, a start and an end each with a date and a time,
// a month calendar, half-hour slots and end offsets. The four texts belong to the caller; every
// change goes out through `onChangeRange`, with an estimate only when the editor decided one.
import { useCallback, useMemo, useRef, useState } from "react";
import { Calendar, ChevronLeft, ChevronRight, X } from "lucide-react";
import { getStrings, type Locale } from "../i18n/strings";
import {
  addDays,
  addMonths,
  buildMonthGrid,
  currentHalfHour,
  formatMonthTitle,
  monthOf,
  quickOffsets,
  relativeDayLabel,
  toTimeText,
  weekdayLabel,
} from "../lib/dates";
import { formatHoursShort } from "../lib/taskOrder";
import {
  applyOffset,
  applyPreset,
  cleared,
  isEndDateDisabled,
  isPresetSelected,
  pickEndDate,
  pickEndTime,
  pickStartDate,
  pickStartTime,
  typeEndTime,
  typeStartTime,
  viewOf,
  type PresetId,
  type RangeContext,
  type RangeTexts,
  type TimeRangeChange,
} from "./rangeRules";
import { FloatingPopover } from "./FloatingPopover";
import { SlotGrid } from "./SlotGrid";
import { useDismiss } from "./useDismiss";
import "./TimeRangePicker.css";

export type { TimeRangeChange } from "./rangeRules";

export interface TimeRangePickerProps {
  logicalToday: string;
  startDate: string;
  startTime: string;
  dueDate: string;
  dueTime: string;
  estimatedMin: number | null;
  locale?: Locale;
  compact?: boolean;
  onChangeRange: (change: TimeRangeChange) => void;
}

type Popover = "none" | "startDate" | "endDate" | "startTime" | "endTime";

const PRESETS: readonly PresetId[] = ["now1h", "morning", "afternoon", "evening", "tomorrow"];
const PRESET_TIPS: Partial<Record<PresetId, string>> = {
  morning: "09:30 - 12:00",
  afternoon: "14:00 - 18:00",
  evening: "19:30 - 21:30",
};
const WEEKDAY_HEADS = { en: ["M", "T", "W", "T", "F", "S", "S"], zh: ["一", "二", "三", "四", "五", "六", "日"] };

function offsetLabel(minutes: number): string {
  return minutes < 60 ? `+${minutes}m` : `+${minutes / 60}h`;
}

export function TimeRangePicker({
  logicalToday: today,
  startDate,
  startTime,
  dueDate,
  dueTime,
  estimatedMin,
  locale = "zh-CN",
  compact = false,
  onChangeRange,
}: TimeRangePickerProps) {
  const en = locale === "en";
  const strings = getStrings(locale).timeRange;
  const range: RangeTexts = { startDate, startTime, dueDate, dueTime };
  const view = viewOf(range, today);
  const [popover, setPopover] = useState<Popover>("none");
  const [shownMonth, setShownMonth] = useState(() => monthOf(today));
  const container = useRef<HTMLDivElement>(null);
  const fields = useRef<HTMLDivElement>(null);
  const floating = useRef<HTMLDivElement | null>(null);
  const parts = useMemo(() => [container, floating], []);
  const close = useCallback(() => setPopover("none"), []);
  useDismiss(popover !== "none", parts, close);

  const ctx = (): RangeContext => ({ today, estimate: estimatedMin, now: new Date() });
  const send = (change: TimeRangeChange | null, next: Popover | "keep" = "none") => {
    if (change) onChangeRange(change);
    if (next !== "keep") setPopover(next);
  };

  const openDate = (which: "startDate" | "endDate") => {
    if (popover === which) {
      setPopover("none");
      return;
    }
    const shown = which === "startDate" ? view.startDate : dueDate || startDate || today;
    setShownMonth(monthOf(shown));
    setPopover(which);
  };

  const presetLabel: Record<PresetId, string> = {
    now1h: strings.now1h,
    morning: strings.morning,
    afternoon: strings.afternoon,
    evening: strings.evening,
    tomorrow: strings.tomorrow,
  };
  const showEndDateButton = view.crossDay || !dueTime;
  const spanParts = view.duration !== null ? formatHoursShort(view.duration) : "";
  const showBadge = view.duration !== null || view.daySpan > 1;

  const datePopover = (which: "startDate" | "endDate") => {
    const shown = which === "startDate" ? view.startDate : view.endDate;
    const pick = (date: string) =>
      send(which === "startDate" ? pickStartDate(date, range, ctx()) : pickEndDate(date, range, ctx()));
    const quick: Array<[string, string]> = [
      [en ? "Today" : "今天", today],
      [en ? "Tmrw" : "明天", addDays(today, 1)],
      [en ? "+2d" : "后天", addDays(today, 2)],
      [en ? "+1w" : "+1周", addDays(today, 7)],
      [en ? "+1m" : "+1月", addMonths(today, 1)],
    ];
    const multiDay = view.daySpan > 1;
    return (
      <FloatingPopover
        key={which}
        anchor={fields}
        popoverRef={floating}
        width={264}
        className="ov-time-range-popover ov-time-range-date-popover ov-spring-enter"
      >
        <div className="ov-time-range-popover-head">
          {which === "startDate" ? strings.startDateHeader : strings.endDateHeader}
          <span className="ov-time-range-popover-date tabular-nums">
            {shown} · {weekdayLabel(shown, locale)}
          </span>
        </div>
        <div className="ov-time-range-quick-dates">
          {quick.map(([label, date]) => (
            <button
              type="button"
              key={label}
              data-selected={date === shown ? "true" : "false"}
              onClick={() => pick(date)}
            >
              {label}
            </button>
          ))}
        </div>
        <div className="ov-time-range-month-bar">
          <button
            type="button"
            title={en ? "Previous month" : "上个月"}
            aria-label={en ? "Previous month" : "上个月"}
            onClick={() =>
              setShownMonth((m) => monthOf(addMonths(`${m.year}-${String(m.month + 1).padStart(2, "0")}-01`, -1)))
            }
          >
            <ChevronLeft size={13} aria-hidden="true" />
          </button>
          <span className="ov-time-range-month-title">
            {formatMonthTitle(shownMonth.year, shownMonth.month, locale)}
          </span>
          <button
            type="button"
            title={en ? "Next month" : "下个月"}
            aria-label={en ? "Next month" : "下个月"}
            onClick={() =>
              setShownMonth((m) => monthOf(addMonths(`${m.year}-${String(m.month + 1).padStart(2, "0")}-01`, 1)))
            }
          >
            <ChevronRight size={13} aria-hidden="true" />
          </button>
        </div>
        <div className="ov-time-range-grid">
          {(en ? WEEKDAY_HEADS.en : WEEKDAY_HEADS.zh).map((head, i) => (
            <span key={i} className="ov-time-range-weekday">
              {head}
            </span>
          ))}
          {buildMonthGrid(shownMonth.year, shownMonth.month).map((cell) => {
            const disabled = which === "endDate" && isEndDateDisabled(cell.dateStr, range, today);
            const isEnd = multiDay && (cell.dateStr === startDate || cell.dateStr === dueDate);
            const between = multiDay && cell.dateStr > startDate && cell.dateStr < dueDate;
            return (
              <button
                type="button"
                key={cell.dateStr}
                title={cell.dateStr}
                disabled={disabled}
                className="ov-time-range-day tabular-nums"
                data-selected={cell.dateStr === shown ? "true" : "false"}
                data-range-end={isEnd ? "true" : "false"}
                data-in-range={between ? "true" : "false"}
                data-outside={cell.inCurrentMonth ? "false" : "true"}
                data-today={cell.dateStr === today ? "true" : "false"}
                onClick={() => pick(cell.dateStr)}
              >
                {cell.day}
              </button>
            );
          })}
        </div>
      </FloatingPopover>
    );
  };

  const timePopover = (which: "startTime" | "endTime") => {
    const value = which === "startTime" ? startTime : dueTime;
    const pick = (time: string) =>
      which === "startTime"
        ? send(pickStartTime(time, range, ctx()), "endTime")
        : send(pickEndTime(time, range, ctx()));
    return (
      <FloatingPopover
        key={which}
        anchor={fields}
        popoverRef={floating}
        width={256}
        className="ov-time-range-popover ov-time-range-time-popover ov-spring-enter"
      >
        <div className="ov-time-range-time-switch">
          <button
            type="button"
            data-active={which === "startTime" ? "true" : "false"}
            onClick={() => setPopover("startTime")}
          >
            {strings.startPlaceholder} <span className="tabular-nums">{startTime || "--:--"}</span>
          </button>
          <button
            type="button"
            data-active={which === "endTime" ? "true" : "false"}
            onClick={() => setPopover("endTime")}
          >
            {strings.endPlaceholder} <span className="tabular-nums">{dueTime || "--:--"}</span>
          </button>
          <button type="button" className="ov-time-range-now" onClick={() => pick(toTimeText(new Date()))}>
            {strings.nowBtn}
          </button>
        </div>
        {which === "endTime" ? (
          <div className="ov-time-range-offsets">
            {quickOffsets.map((minutes) => (
              <button
                type="button"
                key={minutes}
                data-selected={view.duration === minutes ? "true" : "false"}
                onClick={() => send(applyOffset(minutes, range, ctx()))}
              >
                {offsetLabel(minutes)}
              </button>
            ))}
          </div>
        ) : null}
        <SlotGrid key={which} value={value} marked={currentHalfHour()} columns={4} onPick={pick} />
      </FloatingPopover>
    );
  };

  return (
    <div ref={container} className="ov-time-range" data-compact={compact ? "true" : "false"}>
      <div className="ov-time-range-presets">
        <span className="ov-time-range-label">{strings.rangeLabel}</span>
        {PRESETS.map((preset) => (
          <button
            type="button"
            key={preset}
            className="ov-time-range-preset"
            data-selected={isPresetSelected(preset, range, today) ? "true" : "false"}
            title={preset === "tomorrow" ? addDays(today, 1) : PRESET_TIPS[preset]}
            onClick={() => send(applyPreset(preset, range, ctx()))}
          >
            {presetLabel[preset]}
          </button>
        ))}
        {startTime || dueTime ? (
          <button
            type="button"
            className="ov-time-range-clear"
            title={strings.clearTitle}
            onClick={() => send({ ...cleared })}
          >
            <X size={11} aria-hidden="true" />
            {strings.clear}
          </button>
        ) : null}
      </div>
      <div ref={fields} className="ov-time-range-fields" data-open={popover !== "none" ? "true" : "false"}>
        <button
          type="button"
          className="ov-time-range-date"
          title={strings.pickStartDateTitle}
          data-active={popover === "startDate" ? "true" : "false"}
          onClick={() => openDate("startDate")}
        >
          <Calendar size={12} aria-hidden="true" />
          {relativeDayLabel(view.startDate, today, strings)}
        </button>
        <input
          className="ov-time-range-time tabular-nums"
          inputMode="numeric"
          value={startTime}
          placeholder={strings.startPlaceholder}
          aria-label={strings.startPlaceholder}
          onFocus={() => setPopover("startTime")}
          onClick={() => setPopover("startTime")}
          onChange={(event) => send(typeStartTime(event.target.value, range, ctx()), "keep")}
        />
        <span className="ov-time-range-arrow">→</span>
        {showEndDateButton ? (
          <button
            type="button"
            className="ov-time-range-date"
            title={strings.pickEndDateTitle}
            data-active={popover === "endDate" || view.endDate !== view.startDate ? "true" : "false"}
            onClick={() => openDate("endDate")}
          >
            {relativeDayLabel(view.endDate, today, strings)}
          </button>
        ) : null}
        <input
          className="ov-time-range-time tabular-nums"
          inputMode="numeric"
          value={dueTime}
          placeholder={strings.endPlaceholder}
          aria-label={strings.endPlaceholder}
          onFocus={() => setPopover("endTime")}
          onClick={() => setPopover("endTime")}
          onChange={(event) => send(typeEndTime(event.target.value, range, ctx()), "keep")}
        />
        {!view.crossDay && dueTime ? (
          <button
            type="button"
            className="ov-time-range-cross-day"
            title={strings.crossDayTitle}
            onClick={() => openDate("endDate")}
          >
            {strings.crossDayBtn}
          </button>
        ) : null}
        {showBadge ? (
          <span className="ov-time-range-badge tabular-nums" data-testid="range-span">
            {strings.spanBadge(view.daySpan, spanParts)}
          </span>
        ) : null}
      </div>
      {popover === "startDate" || popover === "endDate" ? datePopover(popover) : null}
      {popover === "startTime" || popover === "endTime" ? timePopover(popover) : null}
    </div>
  );
}

export default TimeRangePicker;
