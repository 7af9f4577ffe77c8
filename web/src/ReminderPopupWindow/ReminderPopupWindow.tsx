// The reminder card window's page: one reminder as a pill in the capsule's glass, with the
// buttons of its kind. A preview closes itself; a live card waits for the user and can be moved.
import { Coffee, TriangleAlert, X } from "lucide-react";
import { useCallback, useEffect, type MouseEvent } from "react";
import type { ReminderPopupPayload } from "../records";
import { BackendApi } from "../lib/backendApi";
import { useEscapeKey } from "../lib/useEscapeKey";
import { useNativeEvent } from "../lib/useNativeEvent";
import { getStrings } from "../i18n/strings";
import { useReminderCard, type ReminderAction } from "./useReminderCard";
import { useReminderPageSettings } from "./useReminderPageSettings";
import "./ReminderPopupWindow.css";
import { pick } from "../lib/localeText";

const SPRING_EDGES = new Set(["left", "right", "top"]);

export default function ReminderPopupWindow() {
  const { locale, logicalToday, load } = useReminderPageSettings();
  const card = useReminderCard({
    act: (action, payload) => void BackendApi.handleReminderPopupAction(action, payload, logicalToday).catch(() => {}),
    hide: () => void BackendApi.hideReminderPopup().catch(() => {}),
  });
  const { take, close, payload } = card;

  const pull = useCallback(async () => {
    try {
      take(await BackendApi.getReminderPopup());
    } catch {
      // Nothing stored to show.
    }
  }, [take]);

  useEffect(() => {
    void load();
    void pull();
    const onVisible = () => {
      if (document.visibilityState !== "visible") return;
      void load();
      void pull();
    };
    document.addEventListener("visibilitychange", onVisible);
    return () => {
      document.removeEventListener("visibilitychange", onVisible);
    };
  }, [load, pull]);
  useEscapeKey(true, () => close("dismiss"));

  useNativeEvent<ReminderPopupPayload | null>("reminder-popup-data", take);
  useNativeEvent("settings-updated", () => void load());

  if (!payload) return <div className="ov-reminder-page" data-testid="reminder-page" />;
  return (
    <div className={`ov-reminder-page${payload.isPreview ? " is-preview" : ""}`} data-testid="reminder-page">
      <ReminderCard
        key={payload.isPreview ? `${payload.kind}-rail-${card.railKey}` : `${payload.kind}-${payload.id}`}
        payload={payload}
        locale={locale}
        exiting={card.exiting}
        railDurationMs={card.railDurationMs}
        onAction={close}
      />
    </div>
  );
}

interface ReminderCardProps {
  payload: ReminderPopupPayload;
  locale: string;
  exiting: boolean;
  railDurationMs: number;
  onAction: (action: ReminderAction) => void;
}

function ReminderCard({ payload, locale, exiting, railDurationMs, onAction }: ReminderCardProps) {
  const strings = getStrings(locale);
  const isTask = payload.kind === "task";
  const dockEdge = payload.dockEdge || "none";
  const motion = exiting
    ? "ov-preview-exit"
    : payload.isPreview && SPRING_EDGES.has(dockEdge)
      ? "ov-undock-spring"
      : "ov-surface-enter";
  const tooltip = payload.subtitle ? `${payload.subtitle} · ${payload.title}` : payload.title;

  const onMouseDown = (event: MouseEvent<HTMLDivElement>) => {
    if (payload.isPreview || event.button !== 0) return;
    if (event.target instanceof Element && event.target.closest("button")) return;
    void BackendApi.startWindowDrag()
      .then(() => BackendApi.saveReminderPopupPosition())
      .catch(() => {});
  };

  return (
    <div
      className={`ov-reminder-card glass-capsule ${isTask ? "is-task" : "is-periodic"} ${motion}`}
      data-dock-edge={dockEdge}
      data-testid="reminder-card"
      title={tooltip}
      onMouseDown={onMouseDown}
    >
      {isTask ? (
        <TriangleAlert size={15} className="ov-reminder-icon ov-text-rose ov-reminder-pulse" aria-hidden="true" />
      ) : (
        <Coffee size={15} className="ov-reminder-icon ov-text-accent" aria-hidden="true" />
      )}
      {payload.isPreview && <span className="ov-reminder-badge">{pick(locale, "预览", "Preview")}</span>}
      <span className={`ov-reminder-title${payload.isPreview ? "" : " is-selectable"}`}>{payload.title}</span>
      <div className="ov-reminder-actions">
        {isTask ? (
          <>
            {payload.taskId && (
              <>
                <button type="button" className="ov-reminder-btn is-rose" onClick={() => onAction("focus_task")}>
                  {strings.reminderPopup.focusNow}
                </button>
                <button
                  type="button"
                  className="ov-reminder-btn"
                  title={strings.reminderPopup.defer1h}
                  onClick={() => onAction("defer_1h")}
                >
                  +1h
                </button>
              </>
            )}
            <button
              type="button"
              className="ov-reminder-btn is-icon"
              title={strings.capsule.gotIt}
              aria-label={strings.capsule.gotIt}
              onClick={() => onAction("dismiss")}
            >
              <X size={13} aria-hidden="true" />
            </button>
          </>
        ) : (
          <>
            <button type="button" className="ov-reminder-btn is-accent" onClick={() => onAction("dismiss")}>
              {strings.capsule.gotIt}
            </button>
            <button
              type="button"
              className="ov-reminder-btn"
              title={strings.capsule.snooze10mTitle}
              onClick={() => onAction("snooze_10m")}
            >
              +10m
            </button>
          </>
        )}
      </div>
      {payload.isPreview && (
        <span
          className="ov-reminder-rail ov-toast-rail"
          data-testid="reminder-rail"
          style={{ "--toast-duration": `${railDurationMs}ms` } as React.CSSProperties}
        />
      )}
    </div>
  );
}
