// The panel's capture dialog: the same grammar as the capture window in a lighter form, with a
// today/tomorrow switch and a repeat button; the panel creates the task it hands back.
import { CalendarDays, Leaf, Repeat, Sparkles, X } from "lucide-react";
import { useCallback, useEffect, useRef, type KeyboardEvent } from "react";
import { pick } from "../lib/localeText";
import { ModalFrame } from "../ModalFrame/ModalFrame";
import { recurrenceLabel } from "../lib/dates";
import { useImeGuard } from "../lib/useImeGuard";
import { formatShortcut, isMacPlatform } from "../shortcuts";
import { priorityChipClassName } from "../TaskVisuals";
import { FocusNowSwitch, PriorityButtons } from "../QuickCaptureWindow/PriorityButtons";
import { useCaptureModalForm, type CaptureModalResult } from "./useCaptureModalForm";
import "../QuickCaptureWindow/QuickCaptureWindow.css";
import "./QuickCaptureModal.css";

export type { CaptureModalResult };

export interface QuickCaptureModalProps {
  open: boolean;
  exiting?: boolean;
  locale: string;
  rolloverHour: number;
  logicalToday: string;
  shortcutLabel?: string | null;
  onClose: () => void;
  onCapture: (result: CaptureModalResult) => Promise<void> | void;
}

export default function QuickCaptureModal(props: QuickCaptureModalProps) {
  const { open, exiting = false, locale, onClose } = props;
  const input = useRef<HTMLInputElement>(null);
  const ime = useImeGuard();
  const focusInput = useCallback(() => input.current?.focus(), []);
  const form = useCaptureModalForm({
    locale,
    rolloverHour: props.rolloverHour,
    logicalToday: props.logicalToday,
    onCapture: props.onCapture,
    onClose,
    focusInput,
  });
  const { resetCount } = form;

  useEffect(() => {
    if (!open) return;
    resetCount();
    const timer = setTimeout(focusInput, 20);
    return () => clearTimeout(timer);
  }, [open, resetCount, focusInput]);

  if (!open) return null;

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (ime.isImeEvent(event)) {
      if (event.key === "Enter") event.preventDefault();
      return;
    }
    if (event.key === "Escape") {
      event.preventDefault();
      onClose();
    } else if (event.key === "Enter") {
      event.preventDefault();
      void form.save(event.shiftKey);
    }
  };

  const chips = form.parse.tokens.filter((token) => token.kind !== "duration");
  const repeatText = form.recurrence ? recurrenceLabel(form.recurrence, locale) : pick(locale, "重复", "Repeat");
  const close = pick(locale, "关闭", "Close");

  return (
    <ModalFrame
      exiting={exiting}
      tone="capture"
      label={pick(locale, "快速录入", "Quick capture")}
      cardClassName={`ov-qcm-card${form.bloom ? " ov-card-bloom" : ""}`}
      onBackdrop={onClose}
    >
      <div className="ov-qc-row">
        <Sparkles size={15} className="ov-qc-spark ov-text-accent" aria-hidden="true" />
        <input
          ref={input}
          className="ov-qc-input"
          value={form.text}
          placeholder={pick(
            locale,
            "快速录入…（支持 P0-P3 / 18:00 / 30m）",
            "Quick capture… (try P0-P3 / 18:00 / 30m)",
          )}
          aria-label={pick(locale, "快速录入", "Quick capture")}
          spellCheck={false}
          autoComplete="off"
          onChange={(event) => form.setText(event.currentTarget.value)}
          onKeyDown={onKeyDown}
          {...ime.imeInputProps}
        />
        {form.savedCount > 0 && (
          <span className="ov-qc-count ov-text-emerald" data-testid="saved-count">
            <Leaf size={12} aria-hidden="true" />+{form.savedCount}
          </span>
        )}
        <button type="button" className="ov-modal-close" title={close} aria-label={close} onClick={onClose}>
          <X size={14} aria-hidden="true" />
        </button>
      </div>
      {chips.length > 0 && (
        <div className="ov-qc-chips" data-testid="capture-chips">
          {chips.map((token) => (
            <span
              key={token.id}
              className={`ov-qc-chip ov-qcm-chip ${
                token.kind === "priority"
                  ? priorityChipClassName(form.priority)
                  : token.kind === "date"
                    ? "ov-bg-emerald-soft ov-border-emerald ov-text-emerald"
                    : "ov-bg-accent-soft ov-border-accent ov-text-accent"
              }`}
              data-kind={token.kind}
            >
              {token.raw} → {token.label}
            </span>
          ))}
        </div>
      )}
      <div className="ov-qc-actions ov-qcm-actions">
        <PriorityButtons locale={locale} value={form.priority} onChoose={form.choosePriority} />
        <button
          type="button"
          className={`ov-qc-btn${form.recurrence ? " is-amber" : ""}`}
          title={pick(locale, "点击切换重复周期（每日 / 工作日 / 每周）", "Cycle repeat schedule")}
          data-testid="repeat-button"
          onClick={form.cycleRecurrence}
        >
          <Repeat size={12} aria-hidden="true" />
          {repeatText}
        </button>
        <button type="button" className="ov-qc-btn" data-testid="day-button" onClick={form.toggleDay}>
          <CalendarDays size={12} aria-hidden="true" />
          {form.day === "today" ? pick(locale, "今天", "Today") : pick(locale, "明天", "Tomorrow")}
        </button>
        <FocusNowSwitch locale={locale} on={form.focusNow} onChange={form.setFocusNow} />
        <span className="ov-qc-spacer" />
        <button
          type="button"
          className="ov-qc-save"
          disabled={!form.parse.title.trim()}
          onClick={() => void form.save(false)}
        >
          {pick(locale, "录入", "Add")}
        </button>
      </div>
      <div className="ov-qcm-hints">
        <span>↵ {pick(locale, "保存关闭", "Save")}</span>
        <span>
          {isMacPlatform() ? "⇧↵" : "Shift+↵"} {pick(locale, "连续录入", "Add another")}
        </span>
        <span>Esc {pick(locale, "关闭", "Close")}</span>
        {/* Beside the hints rather than in the input's row, where it would cut the placeholder
            at the panel's smallest size. */}
        {props.shortcutLabel && (
          <kbd
            className="ov-qc-keycap ov-qcm-keycap"
            title={pick(
              locale,
              "全局快速录入快捷键（可在设置中修改）",
              "Global quick capture shortcut (editable in Settings)",
            )}
          >
            {formatShortcut(props.shortcutLabel)}
          </kbd>
        )}
      </div>
    </ModalFrame>
  );
}
