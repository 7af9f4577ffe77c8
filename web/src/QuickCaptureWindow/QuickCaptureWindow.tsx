// The quick-capture window's page: one line in natural language becomes a task. What the grammar
// understood shows as chips that can be taken back; the clipboard can become the note; buttons
// set the priority, 18:00 or a time range, and the task can go into focus at once.
import { CalendarClock, Clock, Leaf, Link2, Sparkles, X } from "lucide-react";
import { useCallback, useEffect, useRef, type KeyboardEvent } from "react";
import { useImeGuard } from "../lib/useImeGuard";
import { useNativeEvent } from "../lib/useNativeEvent";
import { getStrings } from "../i18n/strings";
import { formatShortcut } from "../shortcuts";
import { priorityChipClassName } from "../TaskVisuals";
import { TimeRangePicker } from "../TimeRangePicker";
import type { QuickCaptureToken } from "../capture";
import { cutAtCodePoint } from "../capture/clipboard";
import { tokenForBackspace } from "./captureRules";
import { FocusNowSwitch, PriorityButtons } from "./PriorityButtons";
import { useCaptureSettings } from "./useCaptureSettings";
import { useClipboardSuggestion } from "./useClipboardSuggestion";
import { useQuickCaptureForm } from "./useQuickCaptureForm";
import "./QuickCaptureWindow.css";
import { pick } from "../lib/localeText";

const NOTE_LABEL_MAX = 32;

function tokenClass(token: QuickCaptureToken, priority: string): string {
  if (token.kind === "priority") return priorityChipClassName(priority);
  if (token.kind === "date") return "ov-bg-emerald-soft ov-border-emerald ov-text-emerald";
  return "ov-bg-accent-soft ov-border-accent ov-text-accent";
}

export default function QuickCaptureWindow() {
  const input = useRef<HTMLInputElement>(null);
  const { settings, load } = useCaptureSettings();
  const clipboard = useClipboardSuggestion();
  const ime = useImeGuard();
  const focusInput = useCallback(() => input.current?.focus(), []);
  const capture = useQuickCaptureForm(settings, focusInput);
  const { form, parse } = capture;
  const strings = getStrings(settings.locale).quickCapture;

  useEffect(() => {
    focusInput();
    void clipboard.read();
    void load();
    // Only at mount; reopenings come with their event.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const refocusTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (refocusTimer.current) clearTimeout(refocusTimer.current);
    },
    [],
  );
  useNativeEvent("quick-capture-opened", () => {
    capture.reopen();
    void load();
    void clipboard.read();
    if (refocusTimer.current) clearTimeout(refocusTimer.current);
    refocusTimer.current = setTimeout(focusInput, 20);
  });
  useNativeEvent("settings-updated", () => void load());

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (ime.isImeEvent(event)) {
      if (event.key === "Enter") event.preventDefault();
      return;
    }
    if (event.key === "Tab") {
      if (clipboard.suggestion && form.note === null) {
        event.preventDefault();
        capture.attachNote(clipboard.suggestion.content);
      }
      return;
    }
    if (event.key === "Backspace") {
      const target = event.currentTarget;
      const token = tokenForBackspace(form.text, parse.tokens, target.selectionStart, target.selectionEnd);
      if (token) {
        event.preventDefault();
        capture.cancelToken(token.id);
      }
      return;
    }
    if (event.key === "Escape") {
      event.preventDefault();
      capture.escape();
      return;
    }
    if (event.key !== "Enter") return;
    event.preventDefault();
    if (event.shiftKey) void capture.save({ focusNow: form.focusNow, stayOpen: true });
    else if (event.ctrlKey || event.metaKey) void capture.save({ focusNow: true, stayOpen: false });
    else void capture.save({ focusNow: form.focusNow, stayOpen: false });
  };

  const chips = parse.tokens.filter((token) => token.kind !== "duration");
  const showChips = chips.length > 0 || form.note !== null || clipboard.suggestion !== null;
  const noteLine = form.note === null ? "" : cutAtCodePoint(form.note.split(/\r?\n/)[0] ?? "", NOTE_LABEL_MAX);

  return (
    <div className="ov-qc-page">
      <form
        className={`ov-qc-card glass-surface${capture.bloom ? " ov-card-bloom" : ""}`}
        onSubmit={(event) => {
          event.preventDefault();
          void capture.save({ focusNow: form.focusNow, stayOpen: false });
        }}
      >
        <div className="ov-qc-row">
          <Sparkles size={16} className="ov-qc-spark ov-text-accent" aria-hidden="true" />
          <input
            ref={input}
            className="ov-qc-input"
            value={form.text}
            placeholder={pick(
              settings.locale,
              "记下一件要做的事…（支持 P0-P3 / 18:00 / 30m）",
              "Capture a task… (try P0-P3 / 18:00 / 30m)",
            )}
            aria-label={pick(settings.locale, "记下一件要做的事", "Capture a task")}
            spellCheck={false}
            autoComplete="off"
            onChange={(event) => capture.setText(event.currentTarget.value)}
            onKeyDown={onKeyDown}
            {...ime.imeInputProps}
          />
          {form.savedCount > 0 && (
            <span className="ov-qc-count ov-text-emerald" data-testid="saved-count">
              <Leaf size={12} aria-hidden="true" />+{form.savedCount}
            </span>
          )}
          <kbd className="ov-qc-keycap">{formatShortcut(settings.shortcut)}</kbd>
        </div>

        {showChips && (
          <div className="ov-qc-chips" data-testid="capture-chips">
            {chips.map((token) => (
              <span
                key={token.id}
                className={`ov-qc-chip ${tokenClass(token, capture.priority)}`}
                data-kind={token.kind}
              >
                <span className="ov-qc-chip-raw">{token.raw}</span>
                <span aria-hidden="true">→</span>
                <span>{token.label}</span>
                <button
                  type="button"
                  className="ov-qc-chip-x"
                  title={strings.cancelTokenTitle}
                  aria-label={strings.cancelTokenTitle}
                  onClick={() => capture.cancelToken(token.id)}
                >
                  <X size={10} aria-hidden="true" />
                </button>
              </span>
            ))}
            {form.note !== null ? (
              <span className="ov-qc-chip ov-bg-violet-soft ov-text-violet ov-qc-note" data-testid="attached-note">
                <span>{strings.attachedNoteLabel(noteLine)}</span>
                <button
                  type="button"
                  className="ov-qc-chip-x"
                  title={strings.clearAttachedNoteTitle}
                  aria-label={strings.clearAttachedNoteTitle}
                  onClick={capture.clearNote}
                >
                  <X size={10} aria-hidden="true" />
                </button>
              </span>
            ) : (
              clipboard.suggestion && (
                <button
                  type="button"
                  className="ov-qc-chip ov-qc-clip"
                  onClick={() => clipboard.suggestion && capture.attachNote(clipboard.suggestion.content)}
                >
                  <Link2 size={11} aria-hidden="true" />
                  {clipboard.suggestion.kind === "url"
                    ? strings.clipboardUrlHint(clipboard.suggestion.preview)
                    : strings.clipboardErrHint(clipboard.suggestion.preview)}
                </button>
              )
            )}
          </div>
        )}

        <div className="ov-qc-actions">
          <PriorityButtons locale={settings.locale} value={capture.priority} onChoose={capture.choosePriority} />
          <button
            type="button"
            className={`ov-qc-btn${capture.sixPmLit ? " is-lit" : ""}`}
            aria-pressed={capture.sixPmLit}
            onClick={capture.toggleSixPm}
          >
            <Clock size={12} aria-hidden="true" />
            18:00
          </button>
          <button
            type="button"
            className={`ov-qc-btn ov-qc-range${capture.timeButtonLit ? " is-lit" : ""}`}
            title={strings.toggleRangeTitle}
            aria-expanded={form.expanded}
            data-testid="time-range-button"
            onClick={capture.toggleExpanded}
          >
            <CalendarClock size={12} aria-hidden="true" />
            <span className="ov-qc-range-label">{capture.timeButtonLabel}</span>
          </button>
          <FocusNowSwitch locale={settings.locale} on={form.focusNow} onChange={capture.setFocusNow} />
          {capture.offerTomorrow && parse.timeLabel && (
            <button type="button" className="ov-qc-btn ov-qc-tomorrow" onClick={capture.acceptTomorrow}>
              {strings.pastTimeTomorrow(parse.timeLabel)}
            </button>
          )}
          <span className="ov-qc-spacer" />
          <span className="ov-qc-next-hint">⇧↵ {pick(settings.locale, "连录", "Next")}</span>
          <button type="submit" className="ov-qc-save" disabled={!parse.title.trim()} title={strings.saveAndFocusHint}>
            {strings.save}
          </button>
        </div>
        {form.notice && (
          <div className="ov-qc-notice ov-text-rose" role="status">
            {form.notice}
          </div>
        )}
        {form.expanded && (
          <div className="ov-qc-picker">
            <TimeRangePicker
              compact
              locale={settings.locale}
              logicalToday={settings.logicalToday}
              startDate={form.picker.startDate}
              startTime={form.picker.startTime}
              dueDate={form.picker.dueDate}
              dueTime={form.picker.dueTime}
              estimatedMin={null}
              onChangeRange={capture.changeRange}
            />
          </div>
        )}
      </form>
    </div>
  );
}
