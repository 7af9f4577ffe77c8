// The capture window's form for one opening: the line, the choices made with buttons, the
// picked times, the attached note and the feedback, with what typing and saving do to them.
import { useCallback, useEffect, useRef, useState } from "react";
import { BackendApi } from "../lib/backendApi";
import { parseQuickCapture, replacePriorityTokens, stripTimeExpressions } from "../capture";
import { getStrings } from "../i18n/strings";
import type { TimeRangeChange } from "../TimeRangePicker";
import type { CaptureSettings } from "./useCaptureSettings";
import {
  captureTimes,
  DUPLICATE_WINDOW_MS,
  emptyPicker,
  hasPriorityToken,
  hasTimeToken,
  keepsPriorityOverride,
  pickerInstants,
  pickerLabel,
  sixPmActive,
  textWithSixPm,
  type PickerTexts,
} from "./captureRules";
import { focusCapturedTask } from "./focusNow";

export const BLOOM_MS = 620;

interface FormState {
  text: string;
  priorityOverride: string | null;
  moveToTomorrow: boolean;
  focusNow: boolean;
  expanded: boolean;
  picker: PickerTexts;
  notice: string | null;
  savedCount: number;
  cancelled: ReadonlySet<string>;
  note: string | null;
}

const initialForm = (): FormState => ({
  text: "",
  priorityOverride: null,
  moveToTomorrow: false,
  focusNow: false,
  expanded: false,
  picker: emptyPicker,
  notice: null,
  savedCount: 0,
  cancelled: new Set(),
  note: null,
});

export interface SaveOptions {
  focusNow: boolean;
  stayOpen: boolean;
}

export function useQuickCaptureForm(settings: CaptureSettings, focusInput: () => void) {
  const [form, setForm] = useState<FormState>(initialForm);
  const [bloom, setBloom] = useState(0);
  const lastSave = useRef<{ title: string; at: number } | null>(null);
  const saving = useRef(false);
  const bloomTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const strings = getStrings(settings.locale).quickCapture;

  // A bloom still running when the window page goes away must not touch the gone page.
  useEffect(
    () => () => {
      if (bloomTimer.current) clearTimeout(bloomTimer.current);
    },
    [],
  );

  const parse = parseQuickCapture(form.text, new Date(), settings.rolloverHour, settings.locale, form.cancelled);
  const priority = form.priorityOverride ?? parse.priority;
  const picker = pickerInstants(form.picker, settings.logicalToday);
  const times = captureTimes(parse, form.picker, form.moveToTomorrow, settings.logicalToday);
  const rangeLabel = pickerLabel(form.picker, settings.logicalToday, strings);
  const timeButtonLabel =
    rangeLabel ??
    (parse.timeLabel
      ? form.moveToTomorrow
        ? strings.tomorrowPrefix(parse.timeLabel)
        : parse.timeLabel
      : strings.timeRangeBtn);
  const offerTomorrow =
    !picker.inUse && parse.isPastDueTime && !form.moveToTomorrow && parse.suggestedTomorrowDueAt !== null;

  const patch = (change: Partial<FormState>) => setForm((current) => ({ ...current, ...change }));

  /** Back to the start; a stay-open save keeps the count and the focus-now switch. */
  const reset = useCallback((keep: "nothing" | "count-and-focus" = "nothing") => {
    setForm((current) => ({
      ...initialForm(),
      ...(keep === "count-and-focus" ? { savedCount: current.savedCount, focusNow: current.focusNow } : {}),
    }));
    void BackendApi.setQuickCaptureExpanded(false).catch(() => {});
  }, []);

  const setText = (text: string) => {
    setForm((current) => {
      const before = parseQuickCapture(
        current.text,
        new Date(),
        settings.rolloverHour,
        settings.locale,
        current.cancelled,
      );
      const after = parseQuickCapture(text, new Date(), settings.rolloverHour, settings.locale, current.cancelled);
      return {
        ...current,
        text,
        priorityOverride: keepsPriorityOverride(text, before, after) ? current.priorityOverride : null,
        picker: hasTimeToken(after) ? { ...current.picker, startTime: "", dueTime: "" } : current.picker,
        moveToTomorrow: false,
        notice: null,
      };
    });
  };

  const cancelToken = (id: string) =>
    setForm((current) => ({ ...current, cancelled: new Set([...current.cancelled, id]) }));

  const choosePriority = (code: string) => {
    const rewritten = replacePriorityTokens(form.text, code);
    if (rewritten.replaced) patch({ text: rewritten.text, priorityOverride: null });
    else patch({ priorityOverride: code });
  };

  const toggleSixPm = () => {
    if (sixPmActive(parse, form.picker)) {
      patch({
        picker: { ...form.picker, dueTime: "" },
        text: hasTimeToken(parse) ? stripTimeExpressions(form.text) : form.text,
      });
      return;
    }
    patch({
      text: textWithSixPm(form.text, parse, stripTimeExpressions),
      picker: { ...form.picker, startTime: "", dueTime: "" },
    });
  };

  const toggleExpanded = () => {
    const expanded = !form.expanded;
    patch({ expanded });
    void BackendApi.setQuickCaptureExpanded(expanded).catch(() => {});
  };

  const changeRange = (change: TimeRangeChange) =>
    patch({
      picker: {
        startDate: change.startDate,
        startTime: change.startTime,
        dueDate: change.dueDate,
        dueTime: change.dueTime,
      },
    });

  const save = async ({ focusNow, stayOpen }: SaveOptions) => {
    const title = parse.title.trim();
    if (!title || saving.current) return;
    const now = Date.now();
    const last = lastSave.current;
    if (last && last.title === title && now - last.at < DUPLICATE_WINDOW_MS) {
      patch({ notice: strings.duplicateGuard });
      return;
    }
    lastSave.current = { title, at: now };
    saving.current = true;
    try {
      let created;
      try {
        created = await BackendApi.createTask({
          title,
          priority,
          estimatedMin: parse.estimatedMin,
          startAt: times.startAt,
          dueAt: times.dueAt,
          notes: form.note,
          scheduledDate: times.scheduledDate,
          recurrence: parse.recurrence,
        });
      } catch {
        return;
      }
      if (focusNow && !(await focusCapturedTask(BackendApi, settings.logicalToday, created.id))) {
        reset(stayOpen ? "count-and-focus" : "nothing");
        patch({ notice: strings.focusSlotsFullNotice });
        return;
      }
      if (stayOpen) {
        reset("count-and-focus");
        setForm((current) => ({ ...current, savedCount: current.savedCount + 1 }));
        setBloom((n) => n + 1);
        if (bloomTimer.current) clearTimeout(bloomTimer.current);
        bloomTimer.current = setTimeout(() => setBloom(0), BLOOM_MS);
        focusInput();
      } else {
        reset();
        void BackendApi.hideQuickCapture().catch(() => {});
      }
    } finally {
      saving.current = false;
    }
  };

  const escape = () => {
    reset();
    void BackendApi.hideQuickCapture().catch(() => {});
  };

  return {
    form,
    parse,
    priority,
    pickerInUse: picker.inUse,
    timeButtonLabel,
    timeButtonLit: form.expanded || picker.inUse || parse.timeLabel !== null,
    sixPmLit: sixPmActive(parse, form.picker),
    offerTomorrow,
    bloom: bloom > 0,
    hasPriorityToken: hasPriorityToken(parse),
    setText,
    cancelToken,
    choosePriority,
    toggleSixPm,
    toggleExpanded,
    changeRange,
    acceptTomorrow: () => patch({ moveToTomorrow: true }),
    setFocusNow: (focusNow: boolean) => patch({ focusNow }),
    attachNote: (note: string) => patch({ note }),
    clearNote: () => patch({ note: null }),
    save,
    escape,
    /** A fresh form for a new opening, count and switch included. */
    reopen: () => reset(),
  };
}
