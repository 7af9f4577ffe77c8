import { describe, expect, it } from "vitest";
import type { ShareCardData } from "../TrajectoryView/trajectoryFigures";
import {
  highlightRows,
  shareBadge,
  shareCaption,
  shareFileName,
  shareLayout,
  shareTheme,
  wrapCanvasText,
} from "./shareContent";

function card(over: Partial<ShareCardData> = {}): ShareCardData {
  return {
    rangeDays: 7,
    logicalToday: "2025-03-07",
    locale: "en",
    totalFocusedSec: 0,
    totalCompleted: 0,
    totalSubtasksDone: 0,
    highPriorityDone: 0,
    activeDays: 0,
    streakDays: 0,
    peakWindowLabel: null,
    peakWindowRange: null,
    echoInsight: "",
    buckets: [],
    highlights: [],
    ...over,
  };
}

const withHighlight = { highlights: [{ title: "Ship the beta", dateLabel: "Today", focusedSec: 0, priority: "P1" }] };

describe("shareBadge", () => {
  it.each([
    { name: "nothing done", data: card(), badge: "Quiet Pause" },
    { name: "nothing done (zh)", data: card({ locale: "zh-CN" }), badge: "静水留白" },
    {
      name: "a five-day streak beats two key tasks",
      data: card({ totalCompleted: 5, streakDays: 5, activeDays: 5, highPriorityDone: 2, totalFocusedSec: 600 }),
      badge: "Steady Stream",
      headline: "5 calm days in a row — rhythm held gently",
    },
    {
      name: "two key tasks",
      data: card({ locale: "zh-CN", totalCompleted: 3, streakDays: 2, highPriorityDone: 2, totalFocusedSec: 3600 }),
      badge: "笃定破浪",
      headline: "拿下 2 项关键硬骨头，今天值得为自己鼓掌",
    },
    {
      name: "exactly four hours with a streak of 3 and one key task",
      data: card({ totalCompleted: 2, streakDays: 3, highPriorityDone: 1, totalFocusedSec: 14400 }),
      badge: "Deep Ripple",
      headline: "4h of uninterrupted focus carved out for yourself",
    },
    {
      name: "four hours (zh) with a peak window",
      data: card({ locale: "zh-CN", totalCompleted: 2, totalFocusedSec: 14400, peakWindowLabel: "上午" }),
      badge: "心流澄澈",
      note: "你的状态在「上午」尤为舒展，近 7 天点亮了 2 颗青屿嫩芽——每一次沉浸，都在悄悄滋养未来的你。",
    },
    {
      name: "otherwise, with at least one active day and focus time from a minute",
      data: card({ locale: "zh-CN", totalCompleted: 1, totalFocusedSec: 60 }),
      badge: "青屿起势",
      note: "近 7 天有 1 天向前推进，点亮了 1 颗嫩芽、沉淀 1m 专注。不必完美，向前一步就是好日子。",
    },
    {
      name: "otherwise, under a minute of focus",
      data: card({ locale: "zh-CN", totalCompleted: 1, activeDays: 2, totalFocusedSec: 59 }),
      badge: "青屿起势",
      note: "近 7 天有 2 天向前推进，点亮了 1 颗嫩芽。不必完美，向前一步就是好日子。",
    },
  ])("$name", ({ data, badge, headline, note }) => {
    const result = shareBadge(data);
    expect(result.badge).toBe(badge);
    if (headline) expect(result.headline).toBe(headline);
    if (note) expect(result.note).toBe(note);
  });
});

describe("shareCaption", () => {
  const busy = card({ totalCompleted: 3, totalFocusedSec: 5400, activeDays: 2, ...withHighlight });

  it("writes each platform's lines and leaves out what is missing", () => {
    expect(shareCaption(busy, "minimal", false)).toBe(
      "Every small finish sends a calm ripple forward.\n1h 30m focused · 3 tasks completed in the last 7 days.",
    );
    const rednote = shareCaption(
      { ...busy, peakWindowLabel: "Morning", peakWindowRange: "09:00–12:00" },
      "xiaohongshu",
      false,
    );
    expect(rednote.split("\n").slice(0, 5)).toEqual([
      "My calm 7-day focus rhythm ✨",
      "",
      "Focused: 1h 30m | Completed: 3 | Active: 2 days",
      "Best flow window: Morning (09:00–12:00).",
      'Highlight: "Ship the beta"',
    ]);
    expect(rednote.split("\n").at(-1)).toBe("#Velloran #FocusRhythm #DeepWork #DesktopSetup");
    expect(shareCaption(busy, "moments", false).split("\n")[0]).toBe(
      'Wrapped up the last 7 days with 1h 30m of calm focus and 3 completed tasks. Glad I finally finished "Ship the beta".',
    );
    // An unknown platform is the moments text.
    expect(shareCaption(busy, "elsewhere", false)).toBe(shareCaption(busy, "moments", false));
  });

  it("writes the Chinese posts, with the fixed rest text for an empty range", () => {
    const zh = {
      ...busy,
      locale: "zh-CN",
      highPriorityDone: 1,
      peakWindowLabel: "上午",
      peakWindowRange: "09:00–12:00",
    };
    expect(shareCaption(zh, "moments", false).split("\n")[0]).toBe(
      "复盘了一下近 7 天的专注轨迹：累计专注 1h 30m，完成了 3 件小事，最容易进入状态的是上午，尤其开心把「Ship the beta」顺利收尾了。",
    );
    const rednote = shareCaption(zh, "xiaohongshu", false).split("\n");
    expect(rednote).toContain("🌿 点亮嫩芽：3 项（含 1 项关键事）");
    expect(rednote).toContain("✨ 黄金心流时段：上午（09:00–12:00）");
    expect(rednote).toContain("🌱 最近最有成就感的一件事：Ship the beta");
    expect(shareCaption(card({ locale: "zh-CN" }), "moments", false)).toBe(
      "允许自己慢半拍，也是专注的一部分。这几天给自己留了一段安静的空白期，准备重新轻盈起势。\n\n用开源免费的小工具「青屿待办 Velloran」记录日常，不数断签、不催促，把今日温柔浮在手边。🫧",
    );
    expect(shareCaption(zh, "minimal", false).split("\n")).toEqual([
      "每一次小小完成，都在桌面泛起温柔回声。",
      "近 7 天专注 1h 30m，点亮 3 颗青屿嫩芽。",
      "—— 用「青屿待办 Velloran」记下的专注回声",
    ]);
  });

  it("leaves every task title out in private mode", () => {
    for (const locale of ["en", "zh-CN"]) {
      for (const platform of ["moments", "xiaohongshu", "minimal"]) {
        const text = shareCaption({ ...busy, locale }, platform, true);
        expect(text).not.toContain("Ship the beta");
        expect(text).toContain("1h 30m");
      }
    }
  });
});

// Every character is 10 wide, the ellipsis too.
const fixed = { measureText: (text: string) => ({ width: Array.from(text).length * 10 }) };

describe("wrapCanvasText", () => {
  it.each([
    { name: "fits on one line", text: "abc", width: 30, lines: 3, out: ["abc"] },
    { name: "breaks by width", text: "abcdef", width: 30, lines: 3, out: ["abc", "def"] },
    { name: "a line feed ends a line", text: "ab\ncd", width: 100, lines: 3, out: ["ab", "cd"] },
    {
      name: "a closing comma takes the last character along",
      text: "一二三，四",
      width: 30,
      lines: 3,
      out: ["一二", "三，四"],
    },
    { name: "a full stop too", text: "一二三。", width: 30, lines: 3, out: ["一二", "三。"] },
    {
      name: "a one-character line keeps its mark on the next line",
      text: "一，",
      width: 10,
      lines: 3,
      out: ["一", "，"],
    },
    { name: "cut text ends in an ellipsis that fits", text: "abcdefghij", width: 30, lines: 2, out: ["abc", "de…"] },
    { name: "code points, not halves of pairs", text: "😀😀😀", width: 20, lines: 1, out: ["😀…"] },
    {
      name: "English breaks at blanks, never inside a word that fits a line",
      text: "a quiet ripple of focus",
      width: 100,
      lines: 4,
      out: ["a quiet", "ripple of", "focus"],
    },
    {
      name: "a word wider than a line still breaks inside",
      text: "ab extraordinary",
      width: 50,
      lines: 4,
      out: ["ab", "extra", "ordin", "ary"],
    },
    {
      name: "blanks at a break are dropped",
      text: "one  two   three",
      width: 50,
      lines: 3,
      out: ["one", "two", "three"],
    },
    { name: "a comma stays with its word", text: "calm, steady", width: 60, lines: 3, out: ["calm,", "steady"] },
    {
      name: "Chinese beside English keeps both rules",
      text: "专注 deep work 一小时",
      width: 60,
      lines: 4,
      out: ["专注", "deep", "work 一", "小时"],
    },
    {
      name: "a mark after Chinese never starts a line",
      text: "一二三,四",
      width: 30,
      lines: 3,
      out: ["一二", "三,四"],
    },
  ])("$name", ({ text, width, lines, out }) => {
    expect(wrapCanvasText(fixed, text, width, lines)).toEqual(out);
  });

  it("never starts a line of a long Chinese headline with a closing mark", () => {
    const lines = wrapCanvasText(fixed, "连续 12 天，把节奏稳稳握在手里。今天也向前一步，不急不躁。", 70, 10);
    for (const line of lines) expect("，。".includes(line[0])).toBe(false);
    // Only the blanks where a line broke are gone.
    expect(lines.join("").replace(/ /g, "")).toBe("连续12天，把节奏稳稳握在手里。今天也向前一步，不急不躁。");
  });
});

describe("file names, layouts and themes", () => {
  it.each([
    { locale: "en", layout: "desktop", days: 30, name: "Velloran-Echo-30d-desktop-2025-03-07.png" },
    { locale: "en", layout: "mobile", days: 7, name: "Velloran-Echo-7d-mobile-2025-03-07.png" },
    { locale: "zh-CN", layout: "mobile", days: 7, name: "青屿待办回声-7天-手机端-2025-03-07.png" },
    { locale: "zh-CN", layout: "desktop", days: 30, name: "青屿待办回声-30天-电脑端-2025-03-07.png" },
    { locale: "en", layout: "poster", days: 7, name: "Velloran-Echo-7d-mobile-2025-03-07.png" },
  ])("$locale $layout $days", ({ locale, layout, days, name }) => {
    expect(shareFileName({ locale, rangeDays: days, logicalToday: "2025-03-07" }, layout)).toBe(name);
  });

  it("falls back to the first layout and theme and fits highlights to the area", () => {
    expect(shareLayout("nope")).toMatchObject({ id: "mobile", width: 900, height: 1200 });
    expect(shareTheme("nope").id).toBe("morning-dew");
    expect([highlightRows(179), highlightRows(180), highlightRows(231), highlightRows(232)]).toEqual([2, 3, 3, 4]);
  });
});
