// The inline add form of today's list: the typed text and its parse, the chips' overrides, the
// picked start and due, and the submit that creates the task.
import { useCallback, useMemo, useRef, useState } from "react";
import type { Task } from "../records";
import type { BackendApiClient } from "../lib/backendApi";
import { combineDateTime, nextWeekdayOnOrAfter } from "../lib/dates";
import { errorText } from "../lib/errorText";
import { parseQuickCapture, replacePriorityTokens, stripTimeExpressions, type QuickCaptureResult } from "../capture";

export const DUE_PRESET = "18:00";
const REPEAT_CYCLE: Array<string | null> = [null, "daily", "weekdays", "weekly"];

export interface PickedRange {
  startDate: string;
  startTime: string;
  dueDate: string;
  dueTime: string;
}

const NO_RANGE: PickedRange = { startDate: "", startTime: "", dueDate: "", dueTime: "" };

export interface InlineAddDeps {
  api: BackendApiClient;
  logicalToday: string;
  rolloverHour: number;
  locale: string;
  onRefresh: () => Promise<void>;
  showError: (text: string) => void;
  rememberOtherDay: (task: Task) => void;
}

const hasToken = (parse: QuickCaptureResult, kind: string) => parse.tokens.some((t) => t.kind === kind);

/** The label of the schedule chip: what is picked, else what the text says; null for neither. */
export function scheduleLabel(picked: PickedRange, parse: QuickCaptureResult, logicalToday: string): string | null {
  const dated = (date: string, time: string) => (date && date !== logicalToday ? `${date.slice(5, 10)} ${time}` : time);
  if (picked.startTime && picked.dueTime) return `${picked.startTime} → ${picked.dueTime}`;
  if (picked.startTime) return dated(picked.startDate, picked.startTime);
  if (picked.dueTime) return dated(picked.dueDate, picked.dueTime);
  const dateLabel = parse.tokens.find((t) => t.kind === "date")?.label;
  const timeLabel = parse.tokens.find((t) => t.kind === "timeRange")?.label;
  const parts = [dateLabel, timeLabel].filter((part): part is string => Boolean(part));
  return parts.length > 0 ? parts.join(" ") : null;
}

/** The next repeat kind after `current`; null after weekly, which gives the text's own back. */
export function nextRepeatOverride(current: string | null): string | null {
  const index = REPEAT_CYCLE.indexOf(current);
  return REPEAT_CYCLE[(index + 1) % REPEAT_CYCLE.length];
}

export function useInlineAdd(deps: InlineAddDeps) {
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const [text, setTextState] = useState("");
  const [priorityOverride, setPriorityOverride] = useState<string | null>(null);
  const [recurrenceOverride, setRecurrenceOverride] = useState<string | null>(null);
  const [picked, setPicked] = useState<PickedRange>(NO_RANGE);
  const [pickerOpen, setPickerOpen] = useState(false);
  const inputRef = useRef<HTMLInputElement | null>(null);
  const submitting = useRef(false);

  const { logicalToday, rolloverHour, locale } = deps;
  const parse = useMemo(() => parseQuickCapture(text, new Date(), rolloverHour, locale), [text, rolloverHour, locale]);
  const effectivePriority = priorityOverride ?? (hasToken(parse, "priority") ? parse.priority : "P2");
  const effectiveRecurrence = recurrenceOverride ?? parse.recurrence ?? null;
  const timeRangeLabel = parse.tokens.find((t) => t.kind === "timeRange")?.label ?? "";
  const dueChipOn = picked.dueTime ? picked.dueTime === DUE_PRESET : timeRangeLabel.includes(DUE_PRESET);
  const repeatDate = picked.startDate || parse.scheduledDate || logicalToday;

  const focusInput = () => inputRef.current?.focus();

  const setText = useCallback(
    (next: string) => {
      const before = parseQuickCapture(text, new Date(), depsRef.current.rolloverHour, depsRef.current.locale);
      const after = parseQuickCapture(next, new Date(), depsRef.current.rolloverHour, depsRef.current.locale);
      setTextState(next);
      if (!next.trim() || hasToken(after, "priority") || hasToken(before, "priority")) setPriorityOverride(null);
      if (hasToken(after, "timeRange")) setPicked((p) => ({ ...p, startTime: "", dueTime: "" }));
    },
    [text],
  );

  const choosePriority = (value: string) => {
    if (hasToken(parse, "priority")) {
      setTextState(replacePriorityTokens(text, value).text);
      setPriorityOverride(null);
    } else {
      setPriorityOverride(value);
    }
    focusInput();
  };

  const toggleDuePreset = () => {
    const stripped = hasToken(parse, "timeRange") ? stripTimeExpressions(text) : text;
    if (dueChipOn) {
      setPicked((p) => ({ ...p, dueTime: "" }));
    } else {
      setPicked((p) => ({ ...p, dueTime: DUE_PRESET, dueDate: p.dueDate || p.startDate || logicalToday }));
    }
    setTextState(stripped);
    focusInput();
  };

  const cycleRepeat = () => {
    const next = nextRepeatOverride(effectiveRecurrence);
    setRecurrenceOverride(next);
    if (next && !picked.startTime && !picked.dueTime && !parse.startAt && !parse.dueAt) {
      setPicked((p) => ({ ...p, startTime: "09:30", startDate: p.startDate || parse.scheduledDate || logicalToday }));
    }
    focusInput();
  };

  const chooseWeekday = (weekday: number) => {
    const date = nextWeekdayOnOrAfter(logicalToday, weekday);
    setPicked((p) => ({ ...p, startDate: date, dueDate: p.dueTime ? date : p.dueDate }));
    focusInput();
  };

  const chooseReminderTime = (time: string) => {
    setPicked((p) => ({ ...p, startTime: time, startDate: p.startDate || logicalToday }));
    focusInput();
  };

  const changeRange = (range: PickedRange) => {
    if ((range.startTime || range.dueTime) && hasToken(parse, "timeRange")) setTextState(stripTimeExpressions(text));
    setPicked({
      startDate: range.startDate,
      startTime: range.startTime,
      dueDate: range.dueDate,
      dueTime: range.dueTime,
    });
    focusInput();
  };

  const reset = () => {
    setTextState("");
    setPriorityOverride(null);
    setRecurrenceOverride(null);
    setPicked(NO_RANGE);
    setPickerOpen(false);
  };

  const submit = async () => {
    const { api, onRefresh, showError, rememberOtherDay } = depsRef.current;
    const current = parseQuickCapture(text, new Date(), rolloverHour, locale);
    if (!current.title.trim() || submitting.current) return;
    const startAt = picked.startTime
      ? combineDateTime(picked.startDate || logicalToday, picked.startTime)
      : current.startAt;
    const dueAt = picked.dueTime
      ? combineDateTime(picked.dueDate || picked.startDate || logicalToday, picked.dueTime)
      : current.dueAt;
    const scheduledDate = picked.startDate || (picked.dueTime ? picked.dueDate : "") || current.scheduledDate;
    submitting.current = true;
    try {
      const created = await api.createTask({
        title: current.title,
        priority: effectivePriority,
        estimatedMin: current.estimatedMin,
        startAt,
        dueAt,
        scheduledDate,
        recurrence: effectiveRecurrence,
      });
      if (created.scheduledDate !== logicalToday) rememberOtherDay(created);
      reset();
      await onRefresh();
    } catch (error) {
      showError(errorText(error));
    } finally {
      submitting.current = false;
    }
  };

  return {
    text,
    setText,
    parse,
    picked,
    pickerOpen,
    setPickerOpen,
    inputRef,
    effectivePriority,
    effectiveRecurrence,
    repeatDate,
    dueChipOn,
    scheduleLabel: scheduleLabel(picked, parse, logicalToday),
    choosePriority,
    toggleDuePreset,
    cycleRepeat,
    chooseWeekday,
    chooseReminderTime,
    changeRange,
    submit,
    /** Puts an example into the field and the cursor after it. */
    tryExample: (example: string) => {
      setText(example);
      focusInput();
    },
  };
}

export type InlineAdd = ReturnType<typeof useInlineAdd>;
