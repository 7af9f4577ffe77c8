// The capsule and alerts tab: capsule size and behaviour, docking, mute and sound, and the
// periodic break rules.
import { useState } from "react";
import { ChevronDown, Eye } from "lucide-react";
import { saveAppearancePrefs } from "../appearance";
import { getStrings } from "../i18n/strings";
import { pick } from "../lib/localeText";
import { isRemindersMuted } from "../reminders";
import { isMacPlatform } from "../shortcuts";
import type { TabContext } from "./DrawerFrame";
import { PeriodicRulesEditor } from "./PeriodicRulesEditor";
import { SettingRow, Switch } from "./controls";
import { capsuleOpacityOf, localClock, withMute, type MuteChoice } from "./settingsEdits";
import { useAppearancePrefs } from "./useAppearancePrefs";

const SIZES = [
  { id: "compact", size: "240×30" },
  { id: "standard", size: "280×34" },
  { id: "large", size: "340×40" },
] as const;

const PEEK_INTERVALS = [10, 15, 30] as const;

export function CapsuleAlertsTab({ props, save, saveRecord, latest, previews }: TabContext) {
  const { settings, locale } = props;
  const t = getStrings(locale).settings;
  const { prefs } = useAppearancePrefs();
  const [moreOpen, setMoreOpen] = useState(false);
  const current = SIZES.find((s) => s.id === settings.capsuleSize) ?? SIZES[1];
  const autoHide = settings.capsuleAutoHide !== false;
  const edgePeek = settings.capsuleEdgePeek !== false;
  const interval = settings.capsuleEdgePeekIntervalMin || 15;

  const now = new Date();
  const muted = isRemindersMuted(settings, now);
  const untilClock = settings.remindersMuted ? "" : localClock(settings.remindersMutedUntil);
  const pill = settings.remindersMuted
    ? t.mutedForever
    : muted && untilClock
      ? t.mutedUntil(untilClock)
      : t.alertsEnabled;
  const mute = (choice: MuteChoice) => saveRecord(withMute(latest(), choice, new Date()));
  const muteButtons: [MuteChoice, string][] = [
    ["1h", t.mute1h],
    ["2h", t.mute2h],
    ["today", t.muteToday],
    ["forever", t.muteForever],
  ];

  return (
    <>
      <div className="ov-drawer-card">
        <div className="ov-drawer-card-head">
          <span>{pick(locale, "尺寸与行为", "Size & Behavior")}</span>
        </div>
        <div className="ov-drawer-row">
          <span className="ov-drawer-row-label">
            {pick(locale, "胶囊尺寸", "Size")} <span className="ov-drawer-sub tabular-nums">{current.size}</span>
          </span>
          <div className="ov-drawer-btn-group">
            {SIZES.map(({ id, size }) => (
              <button
                key={id}
                type="button"
                title={size}
                aria-pressed={current.id === id}
                className={`ov-drawer-btn${current.id === id ? " ov-drawer-btn-active" : ""}`}
                onClick={() => {
                  save("capsuleSize", id);
                  previews.previewCapsule("size", id);
                }}
              >
                {t.capsuleSizes[id].label}
              </button>
            ))}
            <button
              type="button"
              className="ov-drawer-btn"
              title={pick(locale, "在真实位置预览当前尺寸", "Preview at real desktop position")}
              onClick={() => previews.previewCapsule("size")}
            >
              <Eye size={12} aria-hidden="true" />
              {pick(locale, "预览", "Preview")}
            </button>
          </div>
        </div>
        {previews.capsuleKind === "size" ? (
          <div className="ov-drawer-notice">
            {pick(
              locale,
              `已在桌面真实位置预览（${current.size}px · ${Math.round(capsuleOpacityOf(settings) * 100)}%），3 秒后自动收回`,
              `Previewing at real position (${current.size}px · ${Math.round(capsuleOpacityOf(settings) * 100)}%)`,
            )}
          </div>
        ) : null}
        <button
          type="button"
          className="ov-drawer-fold"
          aria-expanded={moreOpen}
          onClick={() => setMoreOpen((open) => !open)}
        >
          <span>{pick(locale, "更多胶囊选项", "More capsule options")}</span>
          <span className="ov-drawer-sub">
            {moreOpen
              ? pick(locale, "收起", "Hide")
              : pick(locale, "轮播 / 全屏置顶 / 穿透", "Carousel / Fullscreen / Lock")}
            <ChevronDown size={12} className={moreOpen ? "ov-drawer-chevron-open" : undefined} aria-hidden="true" />
          </span>
        </button>
        {moreOpen ? (
          <div className="ov-drawer-fold-body">
            <SettingRow
              label={pick(locale, "多任务自动轮播", "Multi-Task Auto-Carousel")}
              hint={pick(
                locale,
                "多个专注任务每 6 秒柔和轮播，悬停自动暂停",
                "Rotate multiple focused tasks every 6s (pauses on hover)",
              )}
            >
              <Switch
                label={pick(locale, "多任务自动轮播", "Multi-Task Auto-Carousel")}
                checked={prefs.capsuleAutoCarousel}
                onChange={(next) => saveAppearancePrefs({ capsuleAutoCarousel: next })}
              />
            </SettingRow>
            {isMacPlatform() ? (
              <SettingRow label={t.fullscreenOverlayLabel} hint={t.fullscreenOverlayHint}>
                <Switch
                  label={t.fullscreenOverlayLabel}
                  checked={settings.capsuleShowOverFullscreen}
                  onChange={(next) => save("capsuleShowOverFullscreen", next)}
                />
              </SettingRow>
            ) : null}
            <SettingRow
              label={pick(locale, "顶栏显示穿透锁定", "Show Click-Through Lock")}
              hint={pick(locale, "开启后在顶栏显示鼠标穿透锁定按钮", "Show click-through lock icon in header")}
            >
              <Switch
                label={pick(locale, "顶栏显示穿透锁定", "Show Click-Through Lock")}
                checked={prefs.enableClickThroughLock}
                onChange={(next) => saveAppearancePrefs({ enableClickThroughLock: next })}
              />
            </SettingRow>
          </div>
        ) : null}
      </div>

      <div className="ov-drawer-card">
        <SettingRow label={t.capsuleAutoHideLabel} hint={t.capsuleAutoHideHint}>
          <Switch
            label={t.capsuleAutoHideLabel}
            checked={autoHide}
            onChange={(next) => save("capsuleAutoHide", next)}
          />
        </SettingRow>
        {autoHide ? (
          <SettingRow
            label={pick(locale, "贴边定时轻探", "Periodic Edge Peek")}
            hint={pick(
              locale,
              "贴边后定时探出 5 秒展示进行中任务，不抢焦点、自动收回",
              "Briefly peek 5s from screen edge without stealing focus",
            )}
          >
            <Switch
              label={pick(locale, "贴边定时轻探", "Periodic Edge Peek")}
              checked={edgePeek}
              onChange={(next) => save("capsuleEdgePeek", next)}
            />
          </SettingRow>
        ) : null}
        {autoHide && edgePeek ? (
          <>
            <div className="ov-drawer-row">
              <span className="ov-drawer-row-label">{pick(locale, "轻探间隔", "Interval")}</span>
              <div className="ov-drawer-btn-group">
                {PEEK_INTERVALS.map((minutes) => (
                  <button
                    key={minutes}
                    type="button"
                    aria-pressed={interval === minutes}
                    className={`ov-drawer-btn${interval === minutes ? " ov-drawer-btn-active" : ""}`}
                    onClick={() => save("capsuleEdgePeekIntervalMin", minutes)}
                  >
                    {pick(locale, `${minutes}分钟`, `${minutes}m`)}
                  </button>
                ))}
                <button
                  type="button"
                  className="ov-drawer-btn"
                  title={pick(locale, "在真实贴边位置演示 5 秒轻探", "Preview 5s edge peek at real screen edge")}
                  onClick={() => previews.previewCapsule("edge_peek")}
                >
                  <Eye size={12} aria-hidden="true" />
                  {pick(locale, "预览", "Preview")}
                </button>
              </div>
            </div>
            {previews.capsuleKind === "edge_peek" ? (
              <div className="ov-drawer-notice">
                {pick(
                  locale,
                  "已在屏幕贴边位置演示 5 秒轻探（不抢焦点、鼠标穿透）",
                  "Previewing 5s edge peek (click-through, no focus steal)",
                )}
              </div>
            ) : null}
          </>
        ) : null}
      </div>

      <div className="ov-drawer-card">
        <div className="ov-drawer-card-head">
          <span>{t.remindersStatusTitle}</span>
          <span className={`ov-drawer-pill ${muted ? "ov-drawer-pill-muted" : "ov-drawer-pill-on"}`}>{pill}</span>
        </div>
        <SettingRow label={t.soundLabel}>
          <Switch
            label={t.soundLabel}
            checked={settings.soundEnabled}
            onChange={(next) => save("soundEnabled", next)}
          />
        </SettingRow>
        <div className="ov-drawer-btn-group">
          {muteButtons.map(([choice, label]) => (
            <button key={choice} type="button" className="ov-drawer-btn" onClick={() => mute(choice)}>
              {label}
            </button>
          ))}
          {muted ? (
            <button type="button" className="ov-drawer-btn ov-drawer-btn-active" onClick={() => mute("resume")}>
              {t.unmuteBtn}
            </button>
          ) : null}
        </div>
        <div className="ov-drawer-btn-group">
          <button
            type="button"
            className="ov-drawer-btn"
            title={pick(locale, "在时间胶囊位置演示 5 秒定期休息提醒", "Preview 5s rest reminder at capsule position")}
            onClick={() => previews.previewPopup("periodic")}
          >
            {t.previewPeriodicBtn}
          </button>
          <button
            type="button"
            className="ov-drawer-btn"
            title={pick(locale, "在时间胶囊位置演示 5 秒任务提醒", "Preview 5s task alert at capsule position")}
            onClick={() => previews.previewPopup("task")}
          >
            {t.previewTaskBtn}
          </button>
        </div>
        {previews.popupKind === "task" ? (
          <div className="ov-drawer-notice">
            {pick(
              locale,
              "已在时间胶囊位置演示 5 秒任务提醒（不抢焦点、鼠标穿透）",
              "Previewing 5s task alert at capsule position (click-through, no focus steal)",
            )}
          </div>
        ) : null}
        {previews.popupKind === "periodic" ? (
          <div className="ov-drawer-notice">
            {pick(
              locale,
              "已在时间胶囊位置演示 5 秒定期休息提醒（不抢焦点、鼠标穿透）",
              "Previewing 5s rest reminder at capsule position (click-through, no focus steal)",
            )}
          </div>
        ) : null}
      </div>

      <PeriodicRulesEditor settings={settings} locale={locale} latest={latest} saveRecord={saveRecord} />
    </>
  );
}
