// What the share card says and how it is laid out: layouts, themes, the badge chosen from the
// figures, the captions for three kinds of posts, the canvas text wrapping and the file names.
import type { ShareCardData } from "../TrajectoryView/trajectoryFigures";
import { formatDuration } from "../TaskVisuals/formatDuration";

export interface ShareLayout {
  id: "mobile" | "desktop";
  width: number;
  height: number;
  aspect: string;
  zh: string;
  en: string;
  hintZh: string;
  hintEn: string;
}

export const shareLayouts: readonly ShareLayout[] = [
  {
    id: "mobile",
    width: 900,
    height: 1200,
    aspect: "3 / 4",
    zh: "手机端 3:4",
    en: "Mobile 3:4",
    hintZh: "小红书 · 朋友圈 · 即刻",
    hintEn: "RedNote · Moments · Stories",
  },
  {
    id: "desktop",
    width: 1600,
    height: 900,
    aspect: "16 / 9",
    zh: "电脑端 16:9",
    en: "Desktop 16:9",
    hintZh: "桌面端 · 博客 · X · 飞书",
    hintEn: "Desktop · Blog · X · Slack",
  },
];

export function shareLayout(id: string): ShareLayout {
  return shareLayouts.find((l) => l.id === id) ?? shareLayouts[0];
}

export interface ShareTheme {
  id: string;
  zh: string;
  en: string;
  swatch: string;
  swatchAccent: string;
  bgTop: string;
  bgMid: string;
  bgBottom: string;
  glowA: string;
  glowB: string;
  glowC: string;
  hairline: string;
  cardBg: string;
  cardBorder: string;
  textPrimary: string;
  textSecondary: string;
  textMuted: string;
  accent: string;
  accentSoft: string;
  accentBorder: string;
  emerald: string;
  amber: string;
  orbEmpty: string;
  rippleAxis: string;
  isDark: boolean;
}

export const shareThemes: readonly ShareTheme[] = [
  {
    id: "morning-dew",
    zh: "晨露水彩",
    en: "Morning Dew",
    swatch: "#EEF7F8",
    swatchAccent: "#1D7A8A",
    bgTop: "#F7FBF9",
    bgMid: "#F1F8F6",
    bgBottom: "#ECF5F2",
    glowA: "rgba(134, 206, 198, 0.24)",
    glowB: "rgba(16, 185, 129, 0.11)",
    glowC: "rgba(210, 236, 232, 0.32)",
    hairline: "rgba(24, 92, 98, 0.14)",
    cardBg: "rgba(255, 255, 255, 0.62)",
    cardBorder: "rgba(24, 117, 134, 0.16)",
    textPrimary: "#133136",
    textSecondary: "#3A585E",
    textMuted: "#6A848A",
    accent: "#1B6E75",
    accentSoft: "rgba(27, 110, 117, 0.09)",
    accentBorder: "rgba(27, 110, 117, 0.24)",
    emerald: "#1A8A5F",
    amber: "#C48120",
    orbEmpty: "rgba(19, 49, 54, 0.10)",
    rippleAxis: "rgba(27, 110, 117, 0.22)",
    isDark: false,
  },
  {
    id: "misty-forest",
    zh: "夜露青黛",
    en: "Misty Forest",
    swatch: "#13262A",
    swatchAccent: "#4DD0B8",
    bgTop: "#0D1D22",
    bgMid: "#12262B",
    bgBottom: "#0B181C",
    glowA: "rgba(77, 208, 184, 0.18)",
    glowB: "rgba(52, 211, 153, 0.11)",
    glowC: "rgba(56, 189, 248, 0.10)",
    hairline: "rgba(148, 224, 212, 0.15)",
    cardBg: "rgba(20, 42, 47, 0.68)",
    cardBorder: "rgba(124, 214, 200, 0.20)",
    textPrimary: "#ECF8F6",
    textSecondary: "#B6D4D0",
    textMuted: "#7CA19C",
    accent: "#54D4BE",
    accentSoft: "rgba(84, 212, 190, 0.13)",
    accentBorder: "rgba(84, 212, 190, 0.30)",
    emerald: "#57D9A3",
    amber: "#F0B85A",
    orbEmpty: "rgba(236, 248, 246, 0.11)",
    rippleAxis: "rgba(124, 214, 200, 0.24)",
    isDark: true,
  },
  {
    id: "warm-paper",
    zh: "宣纸手账",
    en: "Warm Paper",
    swatch: "#FBF7F0",
    swatchAccent: "#2B6E68",
    bgTop: "#FDF9F2",
    bgMid: "#F8F2E7",
    bgBottom: "#F3ECE0",
    glowA: "rgba(217, 165, 92, 0.15)",
    glowB: "rgba(43, 110, 104, 0.10)",
    glowC: "rgba(236, 222, 196, 0.35)",
    hairline: "rgba(116, 94, 68, 0.15)",
    cardBg: "rgba(255, 252, 246, 0.66)",
    cardBorder: "rgba(120, 96, 68, 0.18)",
    textPrimary: "#2D261F",
    textSecondary: "#5B4F43",
    textMuted: "#897B6C",
    accent: "#266A63",
    accentSoft: "rgba(38, 106, 99, 0.09)",
    accentBorder: "rgba(38, 106, 99, 0.24)",
    emerald: "#2E7D57",
    amber: "#BA7424",
    orbEmpty: "rgba(45, 38, 31, 0.10)",
    rippleAxis: "rgba(116, 94, 68, 0.22)",
    isDark: false,
  },
];

export function shareTheme(id: string): ShareTheme {
  return shareThemes.find((t) => t.id === id) ?? shareThemes[0];
}

export const captionPlatforms = [
  { id: "moments", zh: "朋友圈 / 即刻", en: "Moments" },
  { id: "xiaohongshu", zh: "小红书", en: "RedNote" },
  { id: "minimal", zh: "极简留白", en: "Minimal" },
] as const;

export interface ShareBadge {
  badge: string;
  headline: string;
  note: string;
}

/** The badge, headline and poetic note that head the poster: the first rule that holds. */
export function shareBadge(data: ShareCardData): ShareBadge {
  const zh = data.locale === "zh-CN";
  const time = formatDuration(data.totalFocusedSec);
  const { totalCompleted: done, rangeDays: days, streakDays: streak, highPriorityDone: key } = data;
  if (done === 0 && data.totalFocusedSec === 0) {
    return zh
      ? {
          badge: "静水留白",
          headline: "允许自己慢半拍，也是专注的一部分",
          note: "这几天暂且把水面留给呼吸与休整。不必追赶打卡，当你准备好时，下一个念头自然会泛起青屿。",
        }
      : {
          badge: "Quiet Pause",
          headline: "Rest and stillness are part of the rhythm too",
          note: "A calm stretch with room to breathe. No broken streaks here — whenever you are ready, the next gentle ripple begins.",
        };
  }
  if (streak >= 5) {
    return zh
      ? {
          badge: "静水深流",
          headline: `连续 ${streak} 天，把节奏稳稳握在手里`,
          note: `近 ${days} 天累计专注 ${time}，点亮 ${done} 颗嫩芽。不喧哗、不焦躁，把每天一点点推进走成风景。`,
        }
      : {
          badge: "Steady Stream",
          headline: `${streak} calm days in a row — rhythm held gently`,
          note: `${time} of focused time and ${done} completed tasks over the last ${days} days. Quiet consistency compounds more than frantic bursts.`,
        };
  }
  if (key >= 2) {
    return zh
      ? {
          badge: "笃定破浪",
          headline: `拿下 ${key} 项关键硬骨头，今天值得为自己鼓掌`,
          note: `近 ${days} 天共沉淀 ${time} 专注时光，完成 ${done} 项事项。敢于直面最重要的小事，就已经胜过忙碌一整天。`,
        }
      : {
          badge: "Clear Momentum",
          headline: `${key} high-priority milestones carried across the line`,
          note: `${time} invested across ${data.activeDays} active days with ${done} tasks wrapped up. Moving what truly matters beats staying busy.`,
        };
  }
  if (data.totalFocusedSec >= 14400) {
    if (!zh) {
      return {
        badge: "Deep Ripple",
        headline: `${time} of uninterrupted focus carved out for yourself`,
        note: `${done} tasks brought home over the last ${days} days. Every calm stretch of deep work quietly compounds.`,
      };
    }
    return {
      badge: "心流澄澈",
      headline: `为自己留出了 ${time} 不被打扰的专注时光`,
      note: data.peakWindowLabel
        ? `你的状态在「${data.peakWindowLabel}」尤为舒展，近 ${days} 天点亮了 ${done} 颗青屿嫩芽——每一次沉浸，都在悄悄滋养未来的你。`
        : `近 ${days} 天点亮了 ${done} 颗青屿嫩芽——每一次不被打扰的沉浸，都在悄悄把生活推向更澄明的地方。`,
    };
  }
  const active = Math.max(1, data.activeDays);
  return zh
    ? {
        badge: "青屿起势",
        headline: "每一次小小完成，都在桌面泛起温柔回声",
        note: `近 ${days} 天有 ${active} 天向前推进，点亮了 ${done} 颗嫩芽${
          data.totalFocusedSec >= 60 ? `、沉淀 ${time} 专注` : ""
        }。不必完美，向前一步就是好日子。`,
      }
    : {
        badge: "Gentle Islet",
        headline: "Every small finish sends a calm ripple forward",
        note: `${done} completed tasks across ${active} active days. Progress does not need to be loud to be real.`,
      };
}

/** The ready-made post for a platform; private mode leaves every task title out. */
export function shareCaption(data: ShareCardData, platform: string, privateMode: boolean): string {
  const zh = data.locale === "zh-CN";
  const time = formatDuration(data.totalFocusedSec);
  const top = privateMode || data.highlights.length === 0 ? null : data.highlights[0].title;
  const { headline } = shareBadge(data);
  const { rangeDays: days, totalCompleted: done, activeDays, peakWindowLabel: peak, peakWindowRange: peakRange } = data;
  const lines: (string | null)[] = [];
  if (!zh) {
    if (platform === "minimal") {
      lines.push(`${headline}.`, `${time} focused · ${done} tasks completed in the last ${days} days.`);
    } else if (platform === "xiaohongshu") {
      lines.push(
        `My calm ${days}-day focus rhythm ✨`,
        "",
        `Focused: ${time} | Completed: ${done} | Active: ${activeDays} days`,
        peak ? `Best flow window: ${peak} (${peakRange}).` : null,
        top ? `Highlight: "${top}"` : null,
        "",
        "No streak guilt here: the day's essentials just hover gently on my desktop with Velloran, free and open source.",
        "#Velloran #FocusRhythm #DeepWork #DesktopSetup",
      );
    } else {
      lines.push(
        `Wrapped up the last ${days} days with ${time} of calm focus and ${done} completed tasks.${
          top ? ` Glad I finally finished "${top}".` : ""
        }`,
        "",
        "Velloran is a light focus companion hovering on my desktop: it keeps the day's tasks in view without nagging.",
      );
    }
  } else if (platform === "minimal") {
    lines.push(
      `${headline}。`,
      `近 ${days} 天专注 ${time}，点亮 ${done} 颗青屿嫩芽。`,
      "—— 用「青屿待办 Velloran」记下的专注回声",
    );
  } else if (platform === "xiaohongshu") {
    lines.push(
      `把专注变成看得见的温柔回声 🫧｜近 ${days} 天复盘`,
      "",
      "不数断签、不贩卖焦虑，只记录每一次真正往前走的小水花：",
      `⏱ 累计专注：${time}`,
      `🌿 点亮嫩芽：${done} 项${data.highPriorityDone > 0 ? `（含 ${data.highPriorityDone} 项关键事）` : ""}`,
      peak ? `✨ 黄金心流时段：${peak}（${peakRange}）` : null,
      top ? `🌱 最近最有成就感的一件事：${top}` : null,
      "",
      "最近一直在用开源免费的小工具「青屿待办 Velloran」，平常缩成桌面上一枚小小的悬浮时间胶囊，不打扰视线，却能时刻提醒自己当下在做什么。",
      "",
      "#青屿待办 #桌面专注 #工作效率 #复盘打卡 #独立开发 #宝藏效率工具",
    );
  } else if (done === 0 && data.totalFocusedSec === 0) {
    lines.push(
      "允许自己慢半拍，也是专注的一部分。这几天给自己留了一段安静的空白期，准备重新轻盈起势。",
      "",
      "用开源免费的小工具「青屿待办 Velloran」记录日常，不数断签、不催促，把今日温柔浮在手边。🫧",
    );
  } else {
    lines.push(
      `复盘了一下近 ${days} 天的专注轨迹：累计专注 ${time}，完成了 ${done} 件小事${
        peak ? `，最容易进入状态的是${peak}` : ""
      }${top ? `，尤其开心把「${top}」顺利收尾了` : ""}。`,
      "",
      "很喜欢「青屿待办 Velloran」这种不数断签的记录方式——把今日浮在手边，每一次不被打扰的沉浸，都值得被好好看见。🫧",
    );
  }
  return lines.filter((line): line is string => line !== null).join("\n");
}

/** Marks that never start a line: they take the last character of the full line with them. */
const CLOSING_MARKS = new Set(Array.from("。，、；：！？）》」】…—,.!?;:"));
const ELLIPSIS = "…";
/**
 * Characters a line may break before or after, one at a time: the CJK scripts, their marks and
 * full-width forms, the dashes and ellipsis of Chinese text, and pictographs. Every other run
 * of non-blank characters is a word, which moves to the next line whole where it fits one.
 */
const BREAK_ANYWHERE =
  /[\p{Script=Han}\p{Script=Hiragana}\p{Script=Katakana}\p{Script=Hangul}\p{Script=Bopomofo}\p{Extended_Pictographic}\u2014\u2026\u3000-\u303f\uff00-\uffef]/u;
const BLANK = /^\s$/u;

export interface TextMeasurer {
  measureText: (text: string) => { width: number };
}

/** The text as line feeds, blanks, single break-anywhere characters and words, in order. */
function wrapTokens(text: string): string[] {
  const tokens: string[] = [];
  let word = "";
  const endWord = () => {
    if (word) tokens.push(word);
    word = "";
  };
  for (const ch of Array.from(text)) {
    if (ch === "\n" || BLANK.test(ch) || BREAK_ANYWHERE.test(ch)) {
      endWord();
      tokens.push(ch);
    } else {
      word += ch;
    }
  }
  endWord();
  return tokens;
}

/**
 * Breaks a text into at most `maxLines` lines no wider than `maxWidth` in the context's font.
 * Chinese and Japanese text breaks between any two characters; other text breaks at blanks, and
 * inside a word only when the word alone is wider than a line. A closing mark never starts a line.
 */
export function wrapCanvasText(ctx: TextMeasurer, text: string, maxWidth: number, maxLines: number): string[] {
  const width = (line: string[]) => ctx.measureText(line.join("")).width;
  const lines: string[][] = [];
  let current: string[] = [];
  /** A line ended by the width: its trailing blanks go, and the next one starts without any. */
  let wrapped = false;
  const breakLine = () => {
    while (current.length > 0 && BLANK.test(current[current.length - 1])) current.pop();
    lines.push(current);
    current = [];
    wrapped = true;
  };
  /** One character at a time, a closing mark taking the line's last character along. */
  const placeChar = (ch: string) => {
    if (current.length > 0 && width([...current, ch]) > maxWidth) {
      const last = current[current.length - 1];
      if (CLOSING_MARKS.has(ch) && current.length > 1 && !BLANK.test(last)) {
        current.pop();
        breakLine();
        current = [last, ch];
      } else {
        breakLine();
        current = [ch];
      }
    } else {
      current.push(ch);
    }
  };
  for (const token of wrapTokens(text)) {
    if (token === "\n") {
      lines.push(current);
      current = [];
      wrapped = false;
      continue;
    }
    if (BLANK.test(token)) {
      if (current.length > 0 || !wrapped) current.push(token);
      continue;
    }
    const chars = Array.from(token);
    if (chars.length === 1 || width([...current, ...chars]) <= maxWidth) {
      for (const ch of chars) placeChar(ch);
      continue;
    }
    if (CLOSING_MARKS.has(chars[0])) {
      // The mark may not start the new line: the line's last character comes along.
      const last = current[current.length - 1];
      if (current.length > 1 && last !== undefined && !BLANK.test(last)) {
        current.pop();
        chars.unshift(last);
      }
    }
    if (current.some((ch) => !BLANK.test(ch))) breakLine();
    else current = [];
    if (width(chars) <= maxWidth) current = chars;
    else for (const ch of chars) placeChar(ch);
  }
  lines.push(current);
  if (maxLines <= 0) return [];
  if (lines.length <= maxLines) return lines.map((line) => line.join(""));
  const kept = lines.slice(0, maxLines);
  const last = kept[maxLines - 1];
  while (last.length > 0 && width([...last, ELLIPSIS]) > maxWidth) last.pop();
  kept[maxLines - 1] = [...last, ELLIPSIS];
  return kept.map((line) => line.join(""));
}

/** The name the save dialog suggests. */
export function shareFileName(
  data: Pick<ShareCardData, "locale" | "rangeDays" | "logicalToday">,
  layoutId: string,
): string {
  const layout = shareLayout(layoutId).id;
  if (data.locale === "zh-CN") {
    return `青屿待办回声-${data.rangeDays}天-${layout === "desktop" ? "电脑端" : "手机端"}-${data.logicalToday}.png`;
  }
  return `Velloran-Echo-${data.rangeDays}d-${layout}-${data.logicalToday}.png`;
}

/** How many highlights fit a highlights area of height `h`. */
export function highlightRows(h: number): number {
  return h >= 232 ? 4 : h >= 180 ? 3 : 2;
}
