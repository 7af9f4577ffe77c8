// The quick guide: five features on one screen, with the user's own shortcuts, and a way to load
// the starter tasks again.
import { Headphones, Repeat, Route, Sparkles, Timer, X, Zap, type LucideIcon } from "lucide-react";
import { useEscapeKey } from "../lib/useEscapeKey";
import { getStrings } from "../i18n/strings";
import { defaultShortcuts, formatShortcut, shortcutRefusal, type ShortcutStatus } from "../shortcuts";
import { ModalFrame } from "../ModalFrame/ModalFrame";
import "./QuickGuideModal.css";
import { pick } from "../lib/localeText";

export interface QuickGuideModalProps {
  open: boolean;
  exiting?: boolean;
  locale: string;
  shortcutQuickCapture: string;
  shortcutToggleMode: string;
  /** What the native side made of the shortcuts: a refused one is not offered as working. */
  shortcutStatus?: ShortcutStatus | null;
  onClose: () => void;
  onReplayOnboarding?: () => void;
}

type Tint = "accent" | "emerald" | "amber" | "violet" | "rose";

interface Feature {
  tint: Tint;
  icon: LucideIcon;
  title: string;
  badge: string;
  body: string;
}

function guideTexts(locale: string, quickCapture: string, toggleMode: string, status: ShortcutStatus | null) {
  const notActive = getStrings(locale).settings.shortcutNotActive;
  const shortcutBadge = (text: string, slot: "quickCapture" | "toggleMode") =>
    shortcutRefusal(status, slot) === null ? formatShortcut(text) : `${formatShortcut(text)} · ${notActive}`;
  const features: Feature[] = [
    {
      tint: "accent",
      icon: Zap,
      title: pick(locale, "全局极速录入 & 智能识别", "Quick Capture & Smart Parsing"),
      badge: shortcutBadge(quickCapture || defaultShortcuts.quickCapture, "quickCapture"),
      body: pick(
        locale,
        "随时随地按下快捷键记一笔。支持自然语言，如输入「明早9点 必做 写周报 工作日」，自动识别时间、优先级与重复周期。",
        'Press anywhere to jot down a task. Type "Tomorrow 9:00 !must Weekly report weekdays" to auto-fill time, priority, and recurrence.',
      ),
    },
    {
      tint: "emerald",
      icon: Timer,
      title: pick(locale, "时间胶囊 & 贴边吸附", "Floating Time Capsule"),
      badge: shortcutBadge(toggleMode || defaultShortcuts.toggleMode, "toggleMode"),
      body: pick(
        locale,
        "最多并行专注 4 项任务，胶囊光晕随优先级变色。双击胶囊可展开主面板，拖到屏幕左右边缘会自动贴边收起不遮挡。",
        "Focus up to 4 tasks in parallel. Double-click the capsule to expand/collapse, or drag it to a screen edge to auto-dock gently.",
      ),
    },
    {
      tint: "amber",
      icon: Repeat,
      title: pick(locale, "重复任务（每日 / 工作日 / 每周）", "Recurring Rhythms"),
      badge: pick(locale, "自动续期", "Auto-schedule"),
      body: pick(
        locale,
        "给日报、周会或习惯设置周期后，每次勾选完成都会自动排入下一期（工作日自动跳过周末），并重置子步骤。",
        "Mark a task Daily, Weekdays, or Weekly. Once checked off, Velloran automatically schedules the next occurrence with its subtasks reset.",
      ),
    },
    {
      tint: "violet",
      icon: Headphones,
      title: pick(locale, "青屿环境音 & 投屏免打扰", "Ambient Sound & Presentation DND"),
      badge: pick(locale, "微雨 · 溪流 · 林风", "Rain · Stream · Forest"),
      body: pick(
        locale,
        "点击顶部耳机图标可开启离线白噪音（微雨/溪流/林风），或一键开启「投屏免打扰」隐藏胶囊并静音提醒。",
        "Tap the headphones icon in the header for soft Rain, Stream, or Forest audio, or toggle Presentation DND to hide the capsule & mute alerts during meetings.",
      ),
    },
    {
      tint: "rose",
      icon: Route,
      title: pick(locale, "轨迹复盘 & 青屿回声海报", "Trajectory & Privacy Share Poster"),
      badge: pick(locale, "7天 / 30天", "7d / 30d"),
      body: pick(
        locale,
        "切到「轨迹」查看专注节奏与嫩芽成长，一键生成 3:4 情绪海报；开启「隐藏任务名」可在保护工作隐私的前提下分享。",
        'Switch to Trajectory to review your focus rhythm and generate a 3:4 shareable poster — toggle "Hide Task Titles" to protect work privacy.',
      ),
    },
  ];
  return {
    label: pick(locale, "30 秒上手速查卡", "30-Second Quick Guide"),
    title: pick(locale, "青屿待办 30 秒速查卡", "30-Second Quick Guide"),
    subtitle: pick(locale, "核心手势、快捷键与沉浸玩法", "Core gestures, shortcuts & calm focus rituals"),
    close: pick(locale, "关闭", "Close"),
    tip: pick(
      locale,
      "提示：隐藏胶囊后，随时可点击系统托盘图标再次恢复窗口或退出投屏免打扰。",
      "Tip: You can also toggle Presentation DND anytime from the system tray icon.",
    ),
    replay: pick(locale, "重新加载示范任务", "Load Starter Tasks"),
    gotIt: pick(locale, "开始专注", "Got it"),
    features,
  };
}

export default function QuickGuideModal(props: QuickGuideModalProps) {
  const { open, exiting = false, locale, onClose } = props;
  useEscapeKey(open, onClose);

  if (!open && !exiting) return null;
  const t = guideTexts(locale, props.shortcutQuickCapture, props.shortcutToggleMode, props.shortcutStatus ?? null);
  return (
    <ModalFrame exiting={exiting} tone="guide" label={t.label} cardClassName="ov-guide-card" onBackdrop={onClose}>
      <div className="ov-guide-head">
        <span className="ov-guide-badge">
          <Sparkles size={16} aria-hidden="true" />
        </span>
        <div className="ov-guide-heading">
          <div className="ov-guide-title">{t.title}</div>
          <div className="ov-guide-subtitle">{t.subtitle}</div>
        </div>
        <button type="button" className="ov-modal-close" title={t.close} aria-label={t.close} onClick={onClose}>
          <X size={14} aria-hidden="true" />
        </button>
      </div>
      <div className="ov-guide-list ov-scroll">
        {t.features.map(({ tint, icon: Icon, title, badge, body }) => (
          <section key={tint} className={`ov-guide-feature is-${tint}`} data-testid="guide-feature">
            <div className="ov-guide-feature-head">
              <span className="ov-guide-feature-icon">
                <Icon size={14} aria-hidden="true" />
              </span>
              <span className="ov-guide-feature-title">{title}</span>
              <span className="ov-guide-feature-badge">{badge}</span>
            </div>
            <p className="ov-guide-feature-body">{body}</p>
          </section>
        ))}
        <p className="ov-guide-tip">{t.tip}</p>
      </div>
      <div className="ov-guide-foot">
        {props.onReplayOnboarding ? (
          <button
            type="button"
            className="ov-guide-link"
            onClick={() => {
              props.onReplayOnboarding?.();
              onClose();
            }}
          >
            {t.replay}
          </button>
        ) : (
          <span />
        )}
        <button type="button" className="ov-guide-done" onClick={onClose}>
          {t.gotIt}
        </button>
      </div>
    </ModalFrame>
  );
}
