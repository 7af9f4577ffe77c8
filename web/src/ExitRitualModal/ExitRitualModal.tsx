// The wrap-up before quitting from the panel: the day in a few calm words, the reassurance that
// nothing is lost, and the choice to quit, shrink to the capsule or stay.
import { Moon, Sparkles, Sun, Sunset, X } from "lucide-react";
import { useMemo, useRef, useState } from "react";
import { useEscapeKey } from "../lib/useEscapeKey";
import { formatDuration } from "../TaskVisuals";
import { ModalFrame } from "../ModalFrame/ModalFrame";
import { wrapUpWords, type WrapUpPhase } from "./wrapUpWords";
import "./ExitRitualModal.css";
import { pick } from "../lib/localeText";

export interface ExitRitualModalProps {
  exiting?: boolean;
  locale: string;
  completedCount: number;
  pendingCount: number;
  todayFocusedSec: number;
  hasRunningFocus: boolean;
  onStay: () => void;
  onSwitchToCapsule: () => void;
  onConfirmQuit: () => Promise<void>;
}

function PhaseBadge({ phase }: { phase: WrapUpPhase }) {
  if (phase === "night")
    return (
      <span className="ov-wrap-badge is-night" data-phase="night">
        <Moon size={18} aria-hidden="true" />
        <Sparkles size={9} className="ov-wrap-badge-star" aria-hidden="true" />
      </span>
    );
  if (phase === "evening")
    return (
      <span className="ov-wrap-badge is-evening" data-phase="evening">
        <Sunset size={18} aria-hidden="true" />
      </span>
    );
  return (
    <span className="ov-wrap-badge is-day" data-phase="day">
      <Sun size={18} aria-hidden="true" />
    </span>
  );
}

export default function ExitRitualModal(props: ExitRitualModalProps) {
  const { exiting = false, locale, completedCount, pendingCount, todayFocusedSec, onStay } = props;
  const [quitting, setQuitting] = useState(false);
  const quittingNow = useRef(false);

  // The words follow the hour at which the dialog opened; only the day's numbers renew them.
  const words = useMemo(
    () => wrapUpWords(new Date().getHours(), completedCount, pendingCount, todayFocusedSec, locale),
    [completedCount, pendingCount, todayFocusedSec, locale],
  );

  useEscapeKey(!exiting, onStay);

  const quit = async () => {
    if (quittingNow.current) return;
    quittingNow.current = true;
    setQuitting(true);
    try {
      await props.onConfirmQuit();
    } catch {
      // Whatever happened, the dialog can be used again.
    } finally {
      quittingNow.current = false;
      setQuitting(false);
    }
  };

  const close = pick(locale, "关闭", "Close");
  return (
    <ModalFrame
      exiting={exiting}
      tone="wrap-up"
      label={words.headline}
      cardClassName="ov-wrap-card"
      closeOn="click"
      onBackdrop={onStay}
    >
      <div className="ov-wrap-head">
        <PhaseBadge phase={words.phase} />
        <div className="ov-wrap-heading">
          <div className="ov-wrap-headline">{words.headline}</div>
          <div className="ov-wrap-reassurance">{words.reassurance}</div>
        </div>
        <button type="button" className="ov-modal-close" title={close} aria-label={close} onClick={onStay}>
          <X size={14} aria-hidden="true" />
        </button>
      </div>
      <div className="ov-wrap-box">
        <div className="ov-wrap-tiles">
          <div className="ov-wrap-tile">
            <span className="ov-wrap-tile-label">{pick(locale, "今日完成", "Done")}</span>
            <span className="ov-wrap-tile-value ov-text-emerald" data-testid="wrap-done">
              {pick(locale, `${completedCount} 项`, String(completedCount))}
            </span>
          </div>
          <div className="ov-wrap-tile">
            <span className="ov-wrap-tile-label">{pick(locale, "今日专注", "Focused")}</span>
            <span className="ov-wrap-tile-value ov-text-accent" data-testid="wrap-focused">
              {formatDuration(todayFocusedSec, locale)}
            </span>
          </div>
        </div>
        <p className="ov-wrap-whisper" data-testid="wrap-whisper">
          <Sparkles size={12} aria-hidden="true" />
          <span>{words.whisper}</span>
        </p>
        {props.hasRunningFocus && (
          <p className="ov-wrap-note ov-text-amber">
            {pick(
              locale,
              "退出前会自动暂停并记录当前进行中的专注时长",
              "Active focus timer will be saved automatically before quitting",
            )}
          </p>
        )}
      </div>
      <button type="button" className="ov-wrap-quit" disabled={quitting} onClick={() => void quit()}>
        {quitting ? pick(locale, "正在妥善保存...", "Saving...") : words.quitLabel}
      </button>
      <div className="ov-wrap-secondary">
        <button type="button" className="ov-wrap-secondary-btn" onClick={props.onSwitchToCapsule}>
          {pick(locale, "先收成胶囊", "Keep Capsule")}
        </button>
        <button type="button" className="ov-wrap-secondary-btn" onClick={onStay}>
          {pick(locale, "再陪我一会儿", "Stay a While")}
        </button>
      </div>
    </ModalFrame>
  );
}
