// The panel's header: it moves the window, and holds the logo, the pet, the AI pill, quick
// capture, click-through, mute, ambient sound, theme, settings, dock and wrap-up.
import { Bell, BellOff, Headphones, Lock, Moon, Power, Settings as Gear, Sun, X, Zap } from "lucide-react";
import { useRef, type MouseEvent, type PointerEvent } from "react";
import type { Settings } from "../records";
import type { AiActivityEntry } from "../AppRoot/viewProps";
import { pick } from "../lib/localeText";
import { getStrings } from "../i18n/strings";
import { formatShortcut, isMacPlatform } from "../shortcuts";
import { AppLogo } from "../TaskVisuals";
import { PetAvatar } from "../PetCompanion/PetAvatar";
import type { PetMood } from "../PetCompanion/petLogic";
import type { MuteChoice } from "./panelLogic";
import { useDismissable } from "./useDismissable";
import { clipText, NOTICE_CHARS } from "../lib/clipText";

const DRAG_THRESHOLD_PX = 3;

/** Presses on these start no window drag. */
const NO_DRAG = "button, input, textarea, select, [data-no-drag='true']";

export function startsWindowDrag(target: EventTarget | null): boolean {
  return !(target instanceof Element && target.closest(NO_DRAG) !== null);
}

export interface PanelHeaderProps {
  locale: string;
  settings: Settings;
  clickThrough: boolean;
  remindersMuted: boolean;
  presentationDnd: boolean;
  showPet: boolean;
  petVariant: string;
  petMood: PetMood;
  todayFocusedSec: number;
  aiActivities: AiActivityEntry[];
  /** Why the local API could not start; null while it runs or is off. */
  aiStartError?: string | null;
  ribbonShown: boolean;
  showClickThroughLock: boolean;
  resolvedDark: boolean;
  themeMode: string;
  ambientActive: boolean;
  ambientPlaying: boolean;
  aiPopoverOpen: boolean;
  muteMenuOpen: boolean;
  ambientOpen: boolean;
  settingsOpen: boolean;
  exitOpen: boolean;
  onToggleAiPopover: () => void;
  onCloseAiPopover: () => void;
  onUndoAiActivity: (entry: AiActivityEntry) => void;
  onToggleMuteMenu: () => void;
  onCloseMuteMenu: () => void;
  onMute: (choice: MuteChoice) => void;
  onOpenQuickCapture: () => void;
  onToggleClickThrough: () => void;
  onToggleAmbient: () => void;
  onToggleTheme: () => void;
  onSystemTheme: () => void;
  onToggleSettings: () => void;
  onCollapseCapsule: () => void;
  onOpenExit: () => void;
  onStartDrag: () => void;
}

function activityTime(timestamp: number): string {
  return new Date(timestamp).toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });
}

export function PanelHeader(props: PanelHeaderProps) {
  const { locale, settings } = props;
  const strings = getStrings(locale);
  const aiRef = useDismissable<HTMLDivElement>(props.aiPopoverOpen, props.onCloseAiPopover);
  const muteRef = useDismissable<HTMLDivElement>(props.muteMenuOpen, props.onCloseMuteMenu);
  const captureKey = settings.shortcutQuickCapture
    ? formatShortcut(settings.shortcutQuickCapture, { compact: true })
    : isMacPlatform()
      ? "⌘K"
      : "Ctrl+K";
  const showAi = settings.aiApiEnabled || props.aiActivities.length > 0;
  const aiStartError = props.aiStartError ? strings.settings.aiStartError(props.aiStartError) : null;

  // The drag starts once a pressed pointer moves: a press hands the pointer to the window
  // manager, which would swallow the second click of a double-click.
  const pressedAt = useRef<{ x: number; y: number } | null>(null);
  const onPointerDown = (event: PointerEvent<HTMLElement>) => {
    pressedAt.current =
      event.button === 0 && startsWindowDrag(event.target) ? { x: event.clientX, y: event.clientY } : null;
  };
  const onPointerMove = (event: PointerEvent<HTMLElement>) => {
    const from = pressedAt.current;
    if (!from || (event.buttons & 1) === 0) return;
    if (Math.abs(event.clientX - from.x) + Math.abs(event.clientY - from.y) < DRAG_THRESHOLD_PX) return;
    pressedAt.current = null;
    props.onStartDrag();
  };
  const onPointerUp = () => {
    pressedAt.current = null;
  };
  const onDoubleClick = (event: MouseEvent<HTMLElement>) => {
    if (!startsWindowDrag(event.target)) return;
    props.onCollapseCapsule();
  };
  const muteEntry = (choice: MuteChoice, label: string) => (
    <button
      type="button"
      role="menuitem"
      className="ov-card-menu-item"
      onClick={() => {
        props.onCloseMuteMenu();
        props.onMute(choice);
      }}
    >
      {label}
    </button>
  );

  return (
    <header
      className="ov-panel-header"
      title={pick(locale, "拖拽移动", "Drag to move")}
      data-testid="panel-header"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onDoubleClick={onDoubleClick}
    >
      <div className="ov-panel-brand">
        <AppLogo size={20} />
        <span className="ov-panel-title">{pick(locale, "青屿待办", "Velloran")}</span>
        {props.showPet && (
          <PetAvatar
            variant={props.petVariant}
            mood={props.petMood}
            locale={locale}
            size={24}
            showBubble
            bubbleAlign="left"
            focusedSec={props.todayFocusedSec}
          />
        )}
      </div>

      <div className="ov-panel-actions">
        {showAi && (
          <div className="ov-popover-anchor ov-popover-anchor-actions" ref={aiRef}>
            <button
              type="button"
              className={`ov-ai-pill${aiStartError ? " ov-ai-pill-error" : ""}`}
              title={aiStartError ?? pick(locale, "AI 动态", "AI Activity")}
              aria-expanded={props.aiPopoverOpen}
              onClick={props.onToggleAiPopover}
            >
              <span
                className={`ov-ai-dot ${aiStartError ? "ov-ai-dot-error" : props.ribbonShown ? "ov-ai-dot-live" : ""}`}
              />
              AI
            </button>
            {props.aiPopoverOpen && (
              <div className="ov-header-popover ov-spring-enter" role="dialog" data-testid="ai-popover">
                <div className="ov-popover-head">
                  <span>{pick(locale, "最近 AI 协作动态", "Recent AI Activity")}</span>
                  <button type="button" className="ov-icon-btn" aria-label="Close" onClick={props.onCloseAiPopover}>
                    <X size={12} />
                  </button>
                </div>
                {aiStartError ? (
                  <p className="ov-popover-error" role="alert">
                    {aiStartError}
                  </p>
                ) : null}
                {props.aiActivities.length === 0 ? (
                  aiStartError ? null : (
                    <p className="ov-popover-empty">
                      {pick(locale, "AI 接口已就绪，暂无后台操作记录", "AI API ready · no recent changes")}
                    </p>
                  )
                ) : (
                  props.aiActivities.slice(0, 5).map((activity) => (
                    <div key={activity.id} className="ov-ai-activity">
                      <div className="ov-ai-activity-text">
                        <span>{clipText(activity.detail || activity.title, NOTICE_CHARS)}</span>
                        <span className="ov-ai-activity-meta">
                          {activityTime(activity.timestamp)}
                          {activity.sourceApp ? ` · ${activity.sourceApp}` : ""}
                        </span>
                      </div>
                      {(activity.kind === "created" || activity.kind === "completed") && activity.taskId && (
                        <button
                          type="button"
                          className="ov-chip ov-chip-mini"
                          onClick={() => {
                            props.onUndoAiActivity(activity);
                            props.onCloseAiPopover();
                          }}
                        >
                          {pick(locale, "撤销", "Undo")}
                        </button>
                      )}
                    </div>
                  ))
                )}
              </div>
            )}
          </div>
        )}

        <button
          type="button"
          className="ov-icon-btn"
          title={pick(locale, `快速录入 (${captureKey})`, `Quick Capture (${captureKey})`)}
          aria-label={pick(locale, `快速录入 (${captureKey})`, `Quick Capture (${captureKey})`)}
          onClick={props.onOpenQuickCapture}
        >
          <Zap size={14} />
        </button>

        {(props.showClickThroughLock || props.clickThrough) && (
          <button
            type="button"
            className={`ov-icon-btn ${props.clickThrough ? "ov-text-rose" : ""}`}
            title={strings.panel.clickThroughTitle(formatShortcut(settings.shortcutClickThrough))}
            aria-label={strings.panel.clickThroughTitle(formatShortcut(settings.shortcutClickThrough))}
            aria-pressed={props.clickThrough}
            onClick={props.onToggleClickThrough}
          >
            <Lock size={14} />
          </button>
        )}

        <div className="ov-popover-anchor" ref={muteRef}>
          <button
            type="button"
            className={`ov-icon-btn ${props.remindersMuted ? "ov-text-rose" : ""}`}
            title={props.remindersMuted ? strings.panel.muteTitleMuted : strings.panel.muteTitleActive}
            aria-label={props.remindersMuted ? strings.panel.muteTitleMuted : strings.panel.muteTitleActive}
            aria-expanded={props.muteMenuOpen}
            onClick={props.onToggleMuteMenu}
          >
            {props.remindersMuted ? <BellOff size={14} /> : <Bell size={14} />}
          </button>
          {props.muteMenuOpen && (
            <div className="ov-card-menu ov-header-menu ov-spring-enter" role="menu" data-testid="mute-menu">
              {muteEntry("1h", strings.panel.mute1h)}
              {muteEntry("2h", strings.panel.mute2h)}
              {muteEntry("today", strings.panel.muteToday)}
              {muteEntry("forever", strings.panel.muteForever)}
              {props.remindersMuted && muteEntry("resume", strings.panel.muteOff)}
            </div>
          )}
        </div>

        <button
          type="button"
          className={[
            "ov-icon-btn",
            props.presentationDnd ? "ov-header-dnd" : "",
            !props.presentationDnd && (props.ambientOpen || props.ambientActive) ? "ov-header-ambient" : "",
            !props.presentationDnd && props.ambientActive ? "ov-text-emerald" : "",
          ].join(" ")}
          title={pick(locale, "环境音与免打扰", "Ambient & DND")}
          aria-label={pick(locale, "青屿待办沉浸", "Immersion")}
          aria-expanded={props.ambientOpen}
          onClick={props.onToggleAmbient}
        >
          <Headphones size={14} />
          {props.presentationDnd ? (
            <span className="ov-header-dot ov-header-dot-amber" />
          ) : (
            props.ambientPlaying && <span className="ov-header-dot ov-header-dot-pulse" />
          )}
        </button>

        <button
          type="button"
          className="ov-icon-btn"
          title={pick(locale, "切换主题", "Toggle theme")}
          aria-label={pick(locale, "快速切换亮暗色", "Toggle light/dark theme")}
          onClick={props.onToggleTheme}
          onContextMenu={(event) => {
            event.preventDefault();
            props.onSystemTheme();
          }}
        >
          {props.resolvedDark ? <Sun size={14} /> : <Moon size={14} />}
          {props.themeMode === "system" && <span className="ov-header-dot ov-header-dot-emerald" />}
        </button>

        <button
          type="button"
          className={`ov-icon-btn ${props.settingsOpen ? "ov-text-accent" : ""}`}
          title={strings.panel.settingsTitle}
          aria-label={strings.panel.settingsTitle}
          aria-expanded={props.settingsOpen}
          onClick={props.onToggleSettings}
        >
          <Gear size={14} />
        </button>

        <button
          type="button"
          className="ov-dock-btn"
          title={strings.panel.collapseCapsuleTitle}
          onClick={props.onCollapseCapsule}
        >
          {strings.panel.collapseCapsule}
        </button>

        <span className="ov-header-separator" />

        <button
          type="button"
          className={`ov-icon-btn ov-hover-rose ${props.exitOpen ? "ov-text-rose" : ""}`}
          title={pick(locale, "收工 / 退出", "Wrap up & Quit")}
          aria-label={pick(locale, "今日收工 / 退出青屿待办", "Wrap up & Quit")}
          onClick={props.onOpenExit}
        >
          <Power size={14} />
        </button>
      </div>
    </header>
  );
}
