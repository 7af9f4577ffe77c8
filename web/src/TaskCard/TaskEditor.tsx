// The card's inline editor: priority, defer and copy, the time range, the repeat rule with its
// weekday and reminder time, a row to add steps, and cancel or save.
import { Check, Copy, Plus } from "lucide-react";
import type { KeyboardEvent } from "react";
import type { Task } from "../records";
import { priorityOptions, recurrenceKinds, recurrenceLabel, weekdayOfDate, weekdayOptions } from "../lib/dates";
import { pick } from "../lib/localeText";
import { useImeGuard } from "../lib/useImeGuard";
import { getStrings } from "../i18n/strings";
import { TimeRangePicker, type TimeRangeChange } from "../TimeRangePicker";
import { priorityChipClassName } from "../TaskVisuals";
import {
  chooseDraftRecurrence,
  chooseDraftReminderTime,
  chooseDraftWeekday,
  type TaskEditDraft,
} from "./taskCardLogic";

export const REMINDER_PRESETS = ["09:00", "14:00", "18:00"];

export interface TaskEditorProps {
  task: Task;
  locale: string;
  logicalToday: string;
  draft: TaskEditDraft;
  copied: boolean;
  subtaskDraft: string;
  drawerOpen: boolean;
  onChangeDraft: (update: (draft: TaskEditDraft) => TaskEditDraft) => void;
  onDefer1h: () => void;
  onCopy: () => void;
  onChangeSubtaskDraft: (text: string) => void;
  onAddSubtask: () => void;
  onOpenDrawer: () => void;
  onCancel: () => void;
  onSave: () => void;
}

/** Weekday buttons: Chinese one character, English the first two letters. */
export function weekdayButtonLabel(option: { zh: string; en: string }, locale: string): string {
  return locale === "zh-CN" ? option.zh : option.en.slice(0, 2);
}

export function TaskEditor(props: TaskEditorProps) {
  const { task, locale, logicalToday, draft, onChangeDraft } = props;
  const strings = getStrings(locale);
  const ime = useImeGuard();
  const repeatDay = weekdayOfDate(draft.startDate || task.scheduledDate || logicalToday);

  const addStep = () => {
    if (!props.subtaskDraft.trim()) return;
    props.onAddSubtask();
    if (!props.drawerOpen) props.onOpenDrawer();
  };
  const onStepKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (ime.isImeEvent(event)) return;
    if (event.key === "Enter") {
      event.preventDefault();
      addStep();
    }
  };
  const onRange = (change: TimeRangeChange) =>
    onChangeDraft((d) => ({
      ...d,
      startDate: change.startDate,
      startTime: change.startTime,
      dueDate: change.dueDate,
      dueTime: change.dueTime,
      estMin: change.estimatedMin !== undefined ? change.estimatedMin : d.estMin,
    }));

  return (
    <div className="ov-card-editor" data-testid="task-editor" onDoubleClick={(e) => e.stopPropagation()}>
      <div className="ov-card-editor-row">
        <span className="ov-card-editor-label">{strings.panel.priorityLabel}</span>
        <div className="ov-card-editor-chips">
          {priorityOptions("code", locale).map((option) => (
            <button
              key={option.value}
              type="button"
              aria-pressed={draft.priority === option.value}
              className={`ov-chip ${draft.priority === option.value ? priorityChipClassName(option.value) : ""}`}
              onClick={() => onChangeDraft((d) => ({ ...d, priority: option.value }))}
            >
              {option.label}
            </button>
          ))}
        </div>
        <button type="button" className="ov-chip" title={strings.panel.defer1hTitle} onClick={props.onDefer1h}>
          +1h
        </button>
        <button
          type="button"
          className={`ov-icon-btn ${props.copied ? "ov-text-emerald" : ""}`}
          title={strings.panel.copyTaskTitle}
          aria-label={strings.panel.copyTaskTitle}
          onClick={props.onCopy}
        >
          {props.copied ? <Check size={13} /> : <Copy size={13} />}
        </button>
      </div>

      <TimeRangePicker
        locale={locale === "en" ? "en" : "zh-CN"}
        logicalToday={logicalToday}
        startDate={draft.startDate}
        startTime={draft.startTime}
        dueDate={draft.dueDate}
        dueTime={draft.dueTime}
        estimatedMin={draft.estMin}
        onChangeRange={onRange}
      />

      <div className="ov-card-editor-row">
        <span className="ov-card-editor-label">{pick(locale, "重复周期", "Repeat")}</span>
        <div className="ov-card-editor-chips">
          <button
            type="button"
            aria-pressed={!draft.recurrence}
            className={`ov-chip ${!draft.recurrence ? "ov-chip-on" : ""}`}
            onClick={() => onChangeDraft((d) => chooseDraftRecurrence(d, null, task, logicalToday))}
          >
            {pick(locale, "不重复", "None")}
          </button>
          {recurrenceKinds.map((kind) => (
            <button
              key={kind}
              type="button"
              aria-pressed={draft.recurrence === kind}
              className={`ov-chip ${draft.recurrence === kind ? "ov-chip-amber" : ""}`}
              onClick={() => onChangeDraft((d) => chooseDraftRecurrence(d, kind, task, logicalToday))}
            >
              {recurrenceLabel(kind, locale)}
            </button>
          ))}
        </div>
      </div>

      {draft.recurrence && (
        <div className="ov-repeat-box" data-testid="editor-repeat-box">
          {draft.recurrence === "weekly" && (
            <div className="ov-card-editor-row">
              <span className="ov-card-editor-label">{pick(locale, "每周提醒日", "Weekday")}</span>
              <div className="ov-weekday-row">
                {weekdayOptions.map((option) => (
                  <button
                    key={option.day}
                    type="button"
                    aria-pressed={repeatDay === option.day}
                    className={`ov-weekday-btn ${repeatDay === option.day ? "ov-chip-amber" : ""}`}
                    onClick={() => onChangeDraft((d) => chooseDraftWeekday(d, option.day, logicalToday))}
                  >
                    {weekdayButtonLabel(option, locale)}
                  </button>
                ))}
              </div>
            </div>
          )}
          <div className="ov-card-editor-row">
            <span className="ov-card-editor-label">{pick(locale, "提醒时间", "Reminder time")}</span>
            {REMINDER_PRESETS.map((time) => (
              <button
                key={time}
                type="button"
                aria-pressed={draft.startTime === time}
                className={`ov-chip ${draft.startTime === time ? "ov-chip-amber" : ""}`}
                onClick={() => onChangeDraft((d) => chooseDraftReminderTime(d, time, task, logicalToday))}
              >
                {time}
              </button>
            ))}
            <input
              type="time"
              className="ov-time-input"
              aria-label={pick(locale, "提醒时间", "Reminder time")}
              value={draft.startTime}
              onChange={(e) => onChangeDraft((d) => chooseDraftReminderTime(d, e.target.value, task, logicalToday))}
            />
          </div>
        </div>
      )}

      <div className="ov-card-step-add ov-dashed-row">
        <input
          value={props.subtaskDraft}
          placeholder={strings.panel.addSubtaskPlaceholder}
          aria-label={strings.panel.addSubtaskPlaceholder}
          onChange={(e) => props.onChangeSubtaskDraft(e.target.value)}
          onKeyDown={onStepKey}
          {...ime.imeInputProps}
        />
        {props.subtaskDraft.trim() && (
          <button type="button" className="ov-icon-btn" aria-label={strings.panel.addSubtaskBtn} onClick={addStep}>
            <Plus size={13} />
          </button>
        )}
      </div>

      <div className="ov-card-editor-actions">
        <button type="button" className="ov-btn ov-btn-ghost" onClick={props.onCancel}>
          {strings.panel.cancel}
        </button>
        <button type="button" className="ov-btn ov-btn-primary" onClick={props.onSave}>
          {strings.panel.save}
        </button>
      </div>
    </div>
  );
}
