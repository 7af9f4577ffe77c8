// The plan's clock: every 30 s it notices a new logical day and raises task alerts and
// periodic reminders, unless do-not-disturb or a mute holds them back.
import { useEffect, useRef } from "react";
import type { PeriodicReminder, Snapshot } from "../records";
import { logicalDate, type Locale } from "../lib/dates";
import type { AlertKeyStore } from "../reminders";
import type { ActiveTaskAlert } from "./viewProps";
import {
  computeTaskAlerts,
  isRemindersMuted,
  nextPeriodicReminder,
  notifyOs,
  playAlertChime,
  type PeriodicRuleState,
} from "./services";

export const PLAN_TICK_MS = 30_000;

export interface PlanTickDeps {
  snapshot: Snapshot | null;
  locale: Locale;
  activePeriodic: PeriodicReminder | null;
  presentationDnd: boolean;
  /** The alert keys raised on the logical day, kept across restarts. */
  raisedAlertKeys: AlertKeyStore;
  periodicStates: Map<string, PeriodicRuleState>;
  reload: () => Promise<void>;
  setActiveTaskAlert: (alert: ActiveTaskAlert) => void;
  setActivePeriodic: (rule: PeriodicReminder) => void;
}

/** One tick's work; exported for the tests of its rules. */
export function runPlanTick(deps: PlanTickDeps, now: Date): void {
  const { snapshot } = deps;
  if (!snapshot) return;
  const settings = snapshot.settings;
  if (logicalDate(now, settings.rolloverHour) !== snapshot.logicalToday) {
    void deps.reload();
    return;
  }
  if (deps.presentationDnd || isRemindersMuted(settings, now)) return;

  const keys = deps.raisedAlertKeys.forDay(snapshot.logicalToday);
  const alerts = computeTaskAlerts(snapshot.todayTasks, keys, now, deps.locale);
  if (alerts.length > 0) {
    deps.raisedAlertKeys.save();
    if (settings.soundEnabled) playAlertChime();
    for (const alert of alerts) {
      void notifyOs(alert.title, alert.body);
      deps.setActiveTaskAlert({
        id: alert.key,
        taskId: alert.taskIds[0] ?? null,
        title: alert.body,
        subtitle: alert.title,
        isPreview: false,
      });
    }
  }

  if (!deps.activePeriodic) {
    const due = nextPeriodicReminder(settings.periodicReminders ?? [], deps.periodicStates, now);
    if (due) {
      deps.setActivePeriodic(due);
      if (settings.soundEnabled) playAlertChime();
    }
  }
}

export function usePlanTick(deps: PlanTickDeps): void {
  const depsRef = useRef(deps);
  depsRef.current = deps;
  const { snapshot, activePeriodic, locale } = deps;
  useEffect(() => {
    if (!snapshot) return;
    const tick = () => runPlanTick(depsRef.current, new Date());
    tick();
    const timer = setInterval(tick, PLAN_TICK_MS);
    return () => clearInterval(timer);
  }, [snapshot, activePeriodic, locale]);
}
