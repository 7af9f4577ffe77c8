// The main page's reminders: the active periodic reminder and task alert, the per-rule state
// and raised alert keys that the plan tick shares with the popup's actions, and the previews
// that the settings offer.
import { useCallback, useEffect, useRef, useState } from "react";
import type { PeriodicReminder, ReminderPopupAction, Snapshot } from "../records";
import type { BackendApiClient } from "../lib/backendApi";
import type { Locale } from "../lib/dates";
import { errorText } from "../lib/errorText";
import { isNativeShell } from "../lib/nativeBridge";
import { wakeMotion } from "../lib/motionGate";
import { pageStorage } from "../lib/pageStorage";
import { storedAlertKeys } from "../reminders";
import { getStrings } from "../i18n/strings";
import { isRemindersMuted, playAlertChime, type PeriodicRuleState } from "./services";
import { usePlanTick } from "./usePlanTick";
import type { ActiveTaskAlert } from "./viewProps";

const PREVIEW_BANNER_MS = 6000;
export const SNOOZE_MS = 10 * 60_000;

export interface ReminderDeps {
  api: BackendApiClient;
  snapshot: Snapshot | null;
  /** The snapshot as of now, for handlers called between renders. */
  snapshotRef: { readonly current: Snapshot | null };
  locale: Locale;
  presentationDnd: boolean;
  reload: () => Promise<void>;
  showError: (text: string) => void;
  onToggleFocus: (taskId: string) => Promise<void>;
  onDeferToNextHour: (taskId: string) => Promise<void>;
}

export function useReminders(deps: ReminderDeps) {
  const { api, snapshot, snapshotRef, locale, presentationDnd, reload, showError, onToggleFocus, onDeferToNextHour } =
    deps;
  const [activePeriodic, setActivePeriodic] = useState<PeriodicReminder | null>(null);
  const [activeTaskAlert, setActiveTaskAlert] = useState<ActiveTaskAlert | null>(null);
  // Shared by the tick and the handlers and changed in place, for the page's life.
  const periodicStates = useRef(new Map<string, PeriodicRuleState>());
  const [raisedAlertKeys] = useState(() => storedAlertKeys(pageStorage()));
  const bannerTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const activePeriodicRef = useRef(activePeriodic);
  activePeriodicRef.current = activePeriodic;
  const dndRef = useRef(presentationDnd);
  dndRef.current = presentationDnd;

  usePlanTick({
    snapshot,
    locale,
    activePeriodic,
    presentationDnd,
    raisedAlertKeys,
    periodicStates: periodicStates.current,
    reload,
    setActiveTaskAlert,
    setActivePeriodic,
  });

  const clearBannerTimer = () => {
    if (bannerTimer.current) clearTimeout(bannerTimer.current);
    bannerTimer.current = null;
  };
  useEffect(() => clearBannerTimer, []);
  // An alert that comes up is a change on the page: its marks move for a while.
  useEffect(() => {
    if (activeTaskAlert || activePeriodic) wakeMotion();
  }, [activeTaskAlert, activePeriodic]);

  const resetRule = (id: string, snoozedUntil: number | null, at: number) => {
    periodicStates.current.set(id, { ...periodicStates.current.get(id), lastResetAt: at, snoozedUntil });
  };

  const resetActiveRule = useCallback((snoozedUntil: number | null) => {
    clearBannerTimer();
    const rule = activePeriodicRef.current;
    if (rule) resetRule(rule.id, snoozedUntil, Date.now());
    setActivePeriodic(null);
  }, []);
  const onDismissPeriodic = useCallback(() => resetActiveRule(null), [resetActiveRule]);
  const onSnoozePeriodic = useCallback(() => resetActiveRule(Date.now() + SNOOZE_MS), [resetActiveRule]);
  const onDismissTaskAlert = useCallback(() => setActiveTaskAlert(null), []);
  const onFocusAlertTask = useCallback(
    async (taskId: string) => {
      setActiveTaskAlert(null);
      await onToggleFocus(taskId);
    },
    [onToggleFocus],
  );
  const onDeferAlertTask = useCallback(
    async (taskId: string) => {
      setActiveTaskAlert(null);
      await onDeferToNextHour(taskId);
    },
    [onDeferToNextHour],
  );

  /** What the reminder popup window did with its card. */
  const onReminderPopupAction = useCallback(
    (payload: ReminderPopupAction) => {
      if (!payload || payload.isPreview) return;
      if (payload.kind === "periodic") {
        const at = Date.now();
        resetRule(payload.id, payload.action === "snooze_10m" ? at + SNOOZE_MS : null, at);
        setActivePeriodic(null);
      } else if (payload.kind === "task") {
        setActiveTaskAlert(null);
        if (payload.action === "focus_task" || payload.action === "defer_1h") void reload();
      }
    },
    [reload],
  );

  /** An agent asks for attention: the alert chime, unless something holds sounds back. */
  const onAttentionPulse = useCallback(() => {
    const settings = snapshotRef.current?.settings;
    if (!dndRef.current && settings?.soundEnabled && !isRemindersMuted(settings, new Date())) playAlertChime();
  }, [snapshotRef]);

  const showBannerFor = (show: () => void, clear: () => void) => {
    show();
    clearBannerTimer();
    bannerTimer.current = setTimeout(() => {
      bannerTimer.current = null;
      clear();
    }, PREVIEW_BANNER_MS);
  };

  /** Shows a preview in the popup window, or as the in-page banner when there is none. */
  const previewReminder = async (
    kind: "periodic" | "task",
    payload: { id: string; title: string; subtitle: string; taskId: string | null },
    showBanner: () => void,
  ) => {
    if (snapshotRef.current?.settings.soundEnabled) playAlertChime();
    if (!isNativeShell()) {
      showBanner();
      return;
    }
    try {
      await api.showReminderPopup({ kind, ...payload, isPreview: true });
    } catch (error) {
      const text = errorText(error);
      showError(locale === "en" ? `Popup preview fallback: ${text}` : `独立提醒窗暂不可用，已切至顶部预览：${text}`);
      showBanner();
    }
  };

  const onPreviewPeriodic = async () => {
    const strings = getStrings(locale);
    const rule: PeriodicReminder = snapshotRef.current?.settings.periodicReminders?.[0] ?? {
      id: "preview-periodic",
      title: strings.app.previewPeriodicTitle,
      intervalMin: 60,
      startTime: "09:00",
      endTime: "18:00",
      weekdaysOnly: true,
      enabled: true,
      quietRanges: [],
    };
    await previewReminder(
      "periodic",
      { id: rule.id, title: rule.title, subtitle: strings.panel.periodicLabel(rule.intervalMin), taskId: null },
      () =>
        showBannerFor(
          () => setActivePeriodic(rule),
          () => setActivePeriodic((current) => (current === rule ? null : current)),
        ),
    );
  };

  const onPreviewTaskAlert = async () => {
    const strings = getStrings(locale);
    const first = snapshotRef.current?.todayTasks.find((t) => t.status === "pending");
    const alert: ActiveTaskAlert = {
      id: "preview-task",
      taskId: first?.id ?? null,
      title: first?.title ?? strings.app.previewDefaultTask,
      subtitle: strings.app.previewTaskBannerSubtitle,
      isPreview: true,
    };
    await previewReminder("task", alert, () =>
      showBannerFor(
        () => setActiveTaskAlert(alert),
        () => setActiveTaskAlert((current) => (current === alert ? null : current)),
      ),
    );
  };

  return {
    activePeriodic,
    activeTaskAlert,
    onDismissPeriodic,
    onSnoozePeriodic,
    onDismissTaskAlert,
    onFocusAlertTask,
    onDeferAlertTask,
    onReminderPopupAction,
    onAttentionPulse,
    onPreviewPeriodic,
    onPreviewTaskAlert,
  };
}
