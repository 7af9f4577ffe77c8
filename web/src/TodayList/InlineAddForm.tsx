// The natural-language add field of today's list with its priority, due, repeat and schedule
// chips, the repeat box and the time-range editor.
import { CalendarClock, Plus, Repeat } from "lucide-react";
import type { KeyboardEvent } from "react";
import { priorityOptions, recurrenceDetailLabel, weekdayOfDate, weekdayOptions } from "../lib/dates";
import { pick } from "../lib/localeText";
import { useImeGuard } from "../lib/useImeGuard";
import { formatHoursShort } from "../lib/taskOrder";
import { priorityBarColor, priorityChipClassName } from "../TaskVisuals";
import { TimeRangePicker } from "../TimeRangePicker";
import { REMINDER_PRESETS, weekdayButtonLabel } from "../TaskCard/TaskEditor";
import { DUE_PRESET, type InlineAdd } from "./useInlineAdd";

export function InlineAddForm({
  form,
  locale,
  logicalToday,
}: {
  form: InlineAdd;
  locale: string;
  logicalToday: string;
}) {
  const ime = useImeGuard();
  const blank = form.text.trim() === "";
  const estimate = form.parse.estimatedMin;
  const weekday = weekdayOfDate(form.repeatDate);
  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    if (ime.isImeEvent(event)) return;
    void form.submit();
  };
  const addTitle = pick(locale, "添加任务", "Add task");

  return (
    <div className="ov-inline-add" data-testid="inline-add">
      <div className="ov-inline-add-field" style={{ borderColor: priorityBarColor(form.effectivePriority) }}>
        <input
          ref={form.inputRef}
          value={form.text}
          placeholder={pick(
            locale,
            "记下一件要做的事…（支持 P0-P3 / 18:00 / 30m）",
            "Add a task… (try P0-P3 / 18:00 / 30m)",
          )}
          aria-label={addTitle}
          onChange={(e) => form.setText(e.target.value)}
          onKeyDown={onKey}
          {...ime.imeInputProps}
        />
        {estimate !== null && estimate !== 0 && (
          <span className="ov-chip ov-chip-accent ov-inline-estimate">{formatHoursShort(estimate)}</span>
        )}
        <button
          type="button"
          className="ov-inline-submit"
          title={addTitle}
          aria-label={addTitle}
          disabled={blank}
          onClick={() => void form.submit()}
        >
          <Plus size={15} />
        </button>
      </div>

      <div className="ov-inline-add-chips">
        <div
          role="radiogroup"
          aria-label={pick(locale, "任务优先级", "Task priority")}
          className="ov-inline-priorities"
        >
          {priorityOptions("code", locale).map((option) => {
            const on = form.effectivePriority === option.value;
            return (
              <button
                key={option.value}
                type="button"
                role="radio"
                aria-checked={on}
                title={option.label}
                className={`ov-chip ov-chip-mini ${on ? priorityChipClassName(option.value) : ""}`}
                onClick={() => form.choosePriority(option.value)}
              >
                {option.short}
              </button>
            );
          })}
        </div>
        <button
          type="button"
          aria-pressed={form.dueChipOn}
          className={`ov-chip ov-chip-mini ${form.dueChipOn ? "ov-chip-accent" : ""}`}
          onClick={form.toggleDuePreset}
        >
          {DUE_PRESET}
        </button>
        <button
          type="button"
          className={`ov-chip ov-chip-mini ${form.effectiveRecurrence ? "ov-chip-amber" : ""}`}
          title={pick(locale, "点击切换重复周期（每日 / 工作日 / 每周）", "Cycle repeat (Daily / Weekdays / Weekly)")}
          data-testid="repeat-chip"
          onClick={form.cycleRepeat}
        >
          <Repeat size={10} />
          {form.effectiveRecurrence
            ? recurrenceDetailLabel(form.effectiveRecurrence, form.repeatDate, locale)
            : pick(locale, "重复", "Repeat")}
        </button>
        <button
          type="button"
          aria-expanded={form.pickerOpen}
          className={`ov-chip ov-chip-mini ${form.pickerOpen || form.scheduleLabel ? "ov-chip-accent" : ""}`}
          data-testid="schedule-chip"
          onClick={() => form.setPickerOpen(!form.pickerOpen)}
        >
          <CalendarClock size={10} />
          {form.scheduleLabel ?? pick(locale, "起止", "Schedule")}
        </button>
        <span className="ov-inline-enter-hint">↵ {pick(locale, "回车添加", "Enter")}</span>
      </div>

      {form.effectiveRecurrence && (
        <div className="ov-repeat-box">
          {form.effectiveRecurrence === "weekly" && (
            <div className="ov-card-editor-row">
              <span className="ov-card-editor-label">{pick(locale, "每周提醒日", "Weekly day")}</span>
              <div className="ov-weekday-row">
                {weekdayOptions.map((option) => (
                  <button
                    key={option.day}
                    type="button"
                    aria-pressed={weekday === option.day}
                    className={`ov-weekday-btn ${weekday === option.day ? "ov-chip-amber" : ""}`}
                    onClick={() => form.chooseWeekday(option.day)}
                  >
                    {weekdayButtonLabel(option, locale)}
                  </button>
                ))}
              </div>
            </div>
          )}
          <div className="ov-card-editor-row">
            <span className="ov-card-editor-label">{pick(locale, "提醒时间", "Reminder")}</span>
            {REMINDER_PRESETS.map((time) => (
              <button
                key={time}
                type="button"
                aria-pressed={form.picked.startTime === time}
                className={`ov-chip ${form.picked.startTime === time ? "ov-chip-amber" : ""}`}
                onClick={() => form.chooseReminderTime(time)}
              >
                {time}
              </button>
            ))}
            <input
              type="time"
              className="ov-time-input"
              aria-label={pick(locale, "提醒时间", "Reminder")}
              value={form.picked.startTime}
              onChange={(e) => form.chooseReminderTime(e.target.value)}
            />
          </div>
        </div>
      )}

      {form.pickerOpen && (
        <TimeRangePicker
          locale={locale === "en" ? "en" : "zh-CN"}
          logicalToday={logicalToday}
          startDate={form.picked.startDate}
          startTime={form.picked.startTime}
          dueDate={form.picked.dueDate}
          dueTime={form.picked.dueTime}
          estimatedMin={null}
          onChangeRange={(change) => form.changeRange(change)}
        />
      )}
    </div>
  );
}
