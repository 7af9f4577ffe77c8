// The banners of the panel: click-through and presentation do-not-disturb under the header;
// the periodic reminder, the AI ribbon, the task alert and the starter guide above the view.
import { Coffee, Sparkles, TriangleAlert, X } from "lucide-react";
import type { PeriodicReminder, Settings } from "../records";
import type { ActiveTaskAlert, AiActivityEntry } from "../AppRoot/viewProps";
import { pick } from "../lib/localeText";
import { getStrings } from "../i18n/strings";
import { formatShortcut } from "../shortcuts";
import { clipText, NOTICE_CHARS } from "../lib/clipText";

export function ModeBanners(props: {
  locale: string;
  settings: Settings;
  clickThrough: boolean;
  presentationDnd: boolean;
  onExitDnd: () => void;
}) {
  const strings = getStrings(props.locale);
  return (
    <>
      {props.clickThrough && (
        <div className="ov-line-banner ov-line-banner-rose" role="status">
          {strings.panel.clickThroughPrefix}
          <kbd className="ov-keycap">{formatShortcut(props.settings.shortcutClickThrough)}</kbd>
          {strings.panel.clickThroughSuffix}
        </div>
      )}
      {props.presentationDnd && (
        <div className="ov-line-banner ov-line-banner-amber" role="status">
          <span>
            {pick(
              props.locale,
              "投屏免打扰已开启 · 已静音提醒与环境音",
              "Presentation DND active · Alerts & audio muted",
            )}
          </span>
          <button type="button" className="ov-chip ov-chip-mini" onClick={props.onExitDnd}>
            {pick(props.locale, "退出", "Exit")}
          </button>
        </div>
      )}
    </>
  );
}

const undoable = (activity: AiActivityEntry) =>
  (activity.kind === "created" || activity.kind === "completed") && activity.taskId;

export function AlertBanners(props: {
  locale: string;
  activePeriodicReminder: PeriodicReminder | null;
  activeAiRibbon: AiActivityEntry | null;
  activeTaskAlert: ActiveTaskAlert | null;
  starterGuide: boolean;
  onDismissPeriodic: () => void;
  onSnoozePeriodic: () => void;
  onUndoAiActivity: (activity: AiActivityEntry) => void;
  onDismissAiRibbon: () => void;
  onPauseAiRibbon: (held: boolean) => void;
  onFocusAlertTask: (taskId: string) => void;
  onDeferAlertTask: (taskId: string) => void;
  onDismissTaskAlert: () => void;
  onOpenQuickGuide: () => void;
  onClearOnboardingTasks?: () => void;
}) {
  const { locale } = props;
  const strings = getStrings(locale);
  const periodic = props.activePeriodicReminder;
  const ribbon = props.activeAiRibbon;
  const alert = props.activeTaskAlert;
  return (
    <>
      {periodic && (
        <div className="ov-banner ov-banner-accent ov-spring-enter" role="status" data-testid="periodic-banner">
          <Coffee size={14} />
          <div className="ov-banner-text">
            <strong>{strings.panel.periodicLabel(periodic.intervalMin)}</strong>
            <span>{periodic.title}</span>
          </div>
          <button type="button" className="ov-btn ov-btn-primary" onClick={props.onDismissPeriodic}>
            {strings.panel.gotIt}
          </button>
          <button type="button" className="ov-btn ov-btn-ghost" onClick={props.onSnoozePeriodic}>
            {strings.panel.snooze10m}
          </button>
        </div>
      )}
      {ribbon && (
        <div
          className="ov-banner ov-banner-violet ov-spring-enter"
          role="status"
          data-testid="ai-ribbon"
          onMouseEnter={() => props.onPauseAiRibbon(true)}
          onMouseLeave={() => props.onPauseAiRibbon(false)}
        >
          <Sparkles size={14} />
          <span className="ov-banner-text ov-banner-text-clamped">
            {clipText(ribbon.detail || ribbon.title, NOTICE_CHARS)}
          </span>
          {undoable(ribbon) && (
            <button type="button" className="ov-chip ov-chip-mini" onClick={() => props.onUndoAiActivity(ribbon)}>
              {pick(locale, "撤销", "Undo")}
            </button>
          )}
          <button
            type="button"
            className="ov-icon-btn"
            aria-label="Dismiss AI notice"
            onClick={props.onDismissAiRibbon}
          >
            <X size={12} />
          </button>
        </div>
      )}
      {alert && (
        <div className="ov-banner ov-banner-rose ov-spring-enter" role="alert" data-testid="task-alert-banner">
          <TriangleAlert size={14} />
          <div className="ov-banner-text">
            <strong className="ov-text-rose">{alert.subtitle}</strong>
            <span>{clipText(alert.title, NOTICE_CHARS)}</span>
          </div>
          {alert.taskId && (
            <>
              <button
                type="button"
                className="ov-btn ov-btn-rose"
                onClick={() => alert.taskId && props.onFocusAlertTask(alert.taskId)}
              >
                {strings.panel.focusNow}
              </button>
              <button
                type="button"
                className="ov-btn ov-btn-ghost"
                onClick={() => alert.taskId && props.onDeferAlertTask(alert.taskId)}
              >
                {strings.panel.defer1h}
              </button>
            </>
          )}
          <button type="button" className="ov-btn ov-btn-ghost" onClick={props.onDismissTaskAlert}>
            {alert.isPreview ? strings.panel.closePreview : strings.panel.gotIt}
          </button>
        </div>
      )}
      {props.starterGuide && (
        <div className="ov-banner ov-banner-emerald" role="status" data-testid="starter-banner">
          <span className="ov-banner-text">
            {pick(
              locale,
              "新手体验 · 勾掉示范任务即可熟悉核心玩法",
              "Starter guide · Check off the sample tasks to explore",
            )}
          </span>
          <button type="button" className="ov-chip ov-chip-mini" onClick={props.onOpenQuickGuide}>
            {pick(locale, "速查卡", "Guide")}
          </button>
          {props.onClearOnboardingTasks && (
            <button type="button" className="ov-chip ov-chip-mini" onClick={props.onClearOnboardingTasks}>
              {pick(locale, "清空示例", "Clear")}
            </button>
          )}
        </div>
      )}
    </>
  );
}
