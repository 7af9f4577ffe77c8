import { describe, expect, it } from "vitest";
import {
  parseQuickCapture,
  replacePriorityTokens,
  stripTimeExpressions,
  type QuickCaptureResult,
} from "./quickCapture";

// Wednesday 30 December 2026, 10:00 local time.
const WED = new Date(2026, 11, 30, 10, 0, 0);
const at = (y: number, m: number, d: number, h: number, min = 0) => new Date(y, m - 1, d, h, min, 0, 0);
/** The UTC text of a local wall-clock time, as the grammar writes instants. */
const local = (date: string, clock: string) => {
  const [y, m, d] = date.split("-").map(Number);
  const [h, min] = clock.split(":").map(Number);
  return at(y, m, d, h, min).toISOString();
};

function parse(text: string, now = WED, locale = "zh-CN", cancelled?: string[]): QuickCaptureResult {
  return parseQuickCapture(text, now, 4, locale, cancelled ? new Set(cancelled) : undefined);
}

describe("parseQuickCapture", () => {
  it("returns the fields in their order and an empty result for blank text", () => {
    const result = parse("  \u3000 ");
    expect(Object.keys(result)).toEqual([
      "title",
      "priority",
      "estimatedMin",
      "startAt",
      "dueAt",
      "scheduledDate",
      "recurrence",
      "isPastDueTime",
      "suggestedTomorrowStartAt",
      "suggestedTomorrowDueAt",
      "startTimeLabel",
      "timeLabel",
      "tokens",
    ]);
    expect(result).toMatchObject({ title: "", priority: "P2", tokens: [], scheduledDate: "2026-12-30", dueAt: null });
  });

  it("reads a range with a priority and orders the tokens by kind", () => {
    const result = parse("联调支付接口 14:00-16:00 !p0");
    expect(result).toMatchObject({
      title: "联调支付接口",
      priority: "P0",
      estimatedMin: 120,
      startAt: local("2026-12-30", "14:00"),
      dueAt: local("2026-12-30", "16:00"),
      scheduledDate: "2026-12-30",
      startTimeLabel: "14:00",
      timeLabel: "14:00-16:00",
      isPastDueTime: false,
    });
    expect(result.tokens).toEqual([
      { id: "priority:!p0", kind: "priority", raw: "!p0", label: "P0" },
      { id: "timeRange:14:00-16:00", kind: "timeRange", raw: "14:00-16:00", label: "14:00-16:00" },
    ]);
  });

  // [text, locale, expected fields]
  const rows: Array<[string, string, Partial<QuickCaptureResult>]> = [
    // priority: codes after an ideograph or before one, marked words, bare words, last wins
    ["写报告p1计划", "zh-CN", { title: "写报告 计划", priority: "P1" }],
    ["!P0 发布", "zh-CN", { title: "发布", priority: "P0" }],
    ["修复问题紧急", "zh-CN", { title: "修复问题", priority: "P0" }],
    ["report!high", "en", { title: "report!high", priority: "P2" }],
    ["tidy desk ！有空", "zh-CN", { title: "tidy desk", priority: "P3" }],
    ["ship !medium", "en", { title: "ship", priority: "P2" }],
    ["plan p0 then !LOW", "en", { title: "plan then", priority: "P3" }],
    ["p4 is not a code", "en", { title: "p4 is not a code", priority: "P2" }],
    // recurrence
    ["every weekday standup", "en", { title: "standup", recurrence: "weekdays" }],
    ["daily review", "en", { title: "review", recurrence: "daily" }],
    ["每天 喝水", "zh-CN", { title: "喝水", recurrence: "daily" }],
    ["周报 每周", "zh-CN", { title: "周报", recurrence: "weekly" }],
    ["sync every   week", "en", { title: "sync", recurrence: "weekly" }],
    ["每个工作日站会", "zh-CN", { title: "站会", recurrence: "weekdays" }],
    // duration: words, numbers, zero stays, the later rule wins
    ["读书 半小时", "zh-CN", { title: "读书", estimatedMin: 30 }],
    ["run 1.5h", "en", { title: "run", estimatedMin: 90 }],
    ["read 1.5m", "en", { title: "read", estimatedMin: 2 }],
    ["写作 2 小时", "zh-CN", { title: "写作", estimatedMin: 120 }],
    ["nap 0m and 0.0h", "en", { title: "nap 0m and 0.0h", estimatedMin: null }],
    ["call 20MIN", "en", { title: "call", estimatedMin: 20 }],
    ["一刻钟 整理 45分钟", "zh-CN", { title: "整理", estimatedMin: 45 }],
    ["写 45分钟 一刻钟", "zh-CN", { title: "写", estimatedMin: 45 }],
    ["评审 14:00-15:00 30m", "zh-CN", { title: "评审", estimatedMin: 30 }],
    // ranges: across midnight, too long for an estimate, other separators
    ["22:00-01:00 部署", "zh-CN", { estimatedMin: 180, dueAt: local("2026-12-31", "01:00") }],
    ["09:00-21:30 值班", "zh-CN", { estimatedMin: null, startAt: local("2026-12-30", "09:00") }],
    ["复盘 15：00 到 16：30", "zh-CN", { title: "复盘", startAt: local("2026-12-30", "15:00"), estimatedMin: 90 }],
    // clocks: parts of day, noon, fixed words, last wins
    ["开会 下午3点半", "zh-CN", { title: "开会", dueAt: local("2026-12-30", "15:30") }],
    ["吃饭 晚上8点", "zh-CN", { dueAt: local("2026-12-30", "20:00") }],
    ["午饭 中午1点", "zh-CN", { dueAt: local("2026-12-30", "13:00") }],
    ["午饭 中午12点", "zh-CN", { dueAt: local("2026-12-30", "12:00") }],
    ["晨练 早上7点05分", "zh-CN", { dueAt: local("2026-12-30", "07:05") }],
    ["交付 下班前", "zh-CN", { title: "交付", dueAt: local("2026-12-30", "18:00") }],
    ["小睡 午休", "zh-CN", { dueAt: local("2026-12-30", "12:30") }],
    ["下班 提交 11:15", "zh-CN", { title: "提交", dueAt: local("2026-12-30", "11:15") }],
    ["meet at 24:00", "en", { title: "meet at 24:00", dueAt: null }],
    // days
    [
      "写周报 明天 下午3点 30m",
      "zh-CN",
      { scheduledDate: "2026-12-31", dueAt: local("2026-12-31", "15:00"), timeLabel: "明天 15:00" },
    ],
    ["report tomorrow 15:00 30m", "en", { title: "report", scheduledDate: "2026-12-31", timeLabel: "Tomorrow 15:00" }],
    ["后天 10:00 体检", "zh-CN", { scheduledDate: "2027-01-01", timeLabel: "后天 10:00" }],
    ["dentist 后天 10:00", "en", { timeLabel: "+2d 10:00" }],
    [
      "今晚 看书",
      "zh-CN",
      {
        title: "看书",
        dueAt: local("2026-12-30", "21:00"),
        tokens: [{ id: "date:今晚", kind: "date", raw: "今晚", label: "今晚" }],
      },
    ],
    ["明早", "zh-CN", { title: "", scheduledDate: "2026-12-31", dueAt: local("2026-12-31", "09:00") }],
    ["明天9点 跑步", "zh-CN", { title: "跑步", dueAt: local("2026-12-31", "09:00") }],
    ["明天下午 开会", "zh-CN", { title: "明天下午 开会", scheduledDate: "2026-12-30" }],
    // evenings: a bare hour after 今晚 or 明晚 is an evening hour
    ["明晚8点 聚餐", "zh-CN", { dueAt: local("2026-12-31", "20:00") }],
    ["今晚 9:30 复习", "zh-CN", { dueAt: local("2026-12-30", "21:30") }],
    ["今晚 上午9点", "zh-CN", { dueAt: local("2026-12-30", "09:00") }],
    // next week and this week: on a Wednesday 下周一 is five days on, 本周三 today
    ["下周一 评审", "zh-CN", { title: "评审", scheduledDate: "2027-01-04", timeLabel: null }],
    ["下星期日 10:00 爬山", "zh-CN", { scheduledDate: "2027-01-10", timeLabel: "01-10 10:00" }],
    ["本周三 交稿", "zh-CN", { scheduledDate: "2026-12-30" }],
    ["这周二 交稿", "zh-CN", { scheduledDate: "2027-01-05" }],
    ["review next Friday", "en", { title: "review", scheduledDate: "2027-01-08" }],
    ["下周五下午 开会", "zh-CN", { scheduledDate: "2027-01-08", title: "下午 开会" }],
  ];
  it.each(rows)("%s (%s)", (text, locale, expected) => {
    expect(parse(text, WED, locale)).toMatchObject(expected);
  });

  it("starts a weekly task on its coming day, or today on that day", () => {
    const monday = parse("晨会 每周一 9:30");
    expect(monday).toMatchObject({ title: "晨会", recurrence: "weekly", scheduledDate: "2027-01-04" });
    expect(monday.dueAt).toBe(local("2027-01-04", "09:30"));
    expect(monday.tokens[0]).toEqual({ id: "recurrence:每周一", kind: "recurrence", raw: "每周一", label: "每周一" });
    expect(parse("晨会 每周三", WED).scheduledDate).toBe("2026-12-30");
    const en = parse("gym every Sunday", WED, "en");
    expect(en).toMatchObject({ title: "gym", recurrence: "weekly", scheduledDate: "2027-01-03" });
    expect(en.tokens[0].label).toBe("Weekly · Sun");
    // An explicit day wins over the weekly day.
    expect(parse("每周一 明天", WED).scheduledDate).toBe("2026-12-31");
  });

  it("on a Sunday 下周一 is tomorrow", () => {
    expect(parse("下周一 复盘", at(2027, 1, 3, 10)).scheduledDate).toBe("2027-01-04");
  });

  it("marks a time already past today and suggests tomorrow, never for another day", () => {
    const four = at(2026, 12, 30, 16);
    expect(parse("交报告 15:00", four)).toMatchObject({
      isPastDueTime: true,
      suggestedTomorrowDueAt: local("2026-12-31", "15:00"),
      suggestedTomorrowStartAt: null,
    });
    expect(parse("明天 15:00", four)).toMatchObject({ isPastDueTime: false, suggestedTomorrowDueAt: null });
    expect(parse("站会 09:00-09:15", four)).toMatchObject({
      isPastDueTime: true,
      suggestedTomorrowStartAt: local("2026-12-31", "09:00"),
      suggestedTomorrowDueAt: local("2026-12-31", "09:15"),
    });
  });

  it("keeps the logical day before the rollover hour, where 23:00 has already passed", () => {
    const night = at(2026, 12, 31, 1, 30);
    const result = parse("写日志 23:00", night);
    expect(result.scheduledDate).toBe("2026-12-30");
    expect(result.dueAt).toBe(local("2026-12-30", "23:00"));
    expect(result.isPastDueTime).toBe(true);
    expect(parse("明天 写日志", night).scheduledDate).toBe("2026-12-31");
    expect(parseQuickCapture("x", night, 0).scheduledDate).toBe("2026-12-31");
  });

  it("counts a range's span in real minutes on the night the clocks go forward", () => {
    const result = parse("明天 01:00-04:00 夜班", at(2027, 3, 27, 10));
    expect(result).toMatchObject({ scheduledDate: "2027-03-28", estimatedMin: 120 });
    expect(result.startAt).toBe("2027-03-28T00:00:00.000Z");
    expect(result.dueAt).toBe("2027-03-28T02:00:00.000Z");
  });

  it("leaves cancelled phrases as words and lets the next rule read what is left", () => {
    expect(parse("发布 !p0 p1", WED, "zh-CN", ["priority:!p0"])).toMatchObject({ title: "发布 !p0", priority: "P1" });
    expect(parse("发布 !p0", WED, "zh-CN", ["priority:!p0"])).toMatchObject({
      title: "发布 !p0",
      priority: "P2",
      tokens: [],
    });
    // A cancelled weekly day leaves 每周 to the plain words.
    const weekly = parse("晨会 每周一", WED, "zh-CN", ["recurrence:每周一"]);
    expect(weekly).toMatchObject({ recurrence: "weekly", title: "晨会 一" });
    expect(weekly.tokens).toEqual([{ id: "recurrence:每周", kind: "recurrence", raw: "每周", label: "每周" }]);
    // A cancelled day word falls back to today; a cancelled range lets a clock in.
    expect(parse("明天 跑步", WED, "zh-CN", ["date:明天"])).toMatchObject({
      title: "明天 跑步",
      scheduledDate: "2026-12-30",
    });
    expect(parse("会 10:00-11:00 12:00", WED, "zh-CN", ["timeRange:10:00-11:00"])).toMatchObject({
      startAt: null,
      dueAt: local("2026-12-30", "12:00"),
      title: "会 10:00-11:00",
    });
    expect(parse("跑步 30m", WED, "zh-CN", ["duration:30m"]).estimatedMin).toBeNull();
  });

  it("keeps the raw phrase as typed and labels durations in minutes or hours", () => {
    const result = parse("Plan !HIGH Tomorrow 100min", WED, "en");
    expect(result.tokens).toEqual([
      { id: "priority:!HIGH", kind: "priority", raw: "!HIGH", label: "P1" },
      { id: "duration:100min", kind: "duration", raw: "100min", label: "1.67h" },
      { id: "date:Tomorrow", kind: "date", raw: "Tomorrow", label: "Tomorrow" },
    ]);
    expect(parse("a 90m").tokens[0].label).toBe("1.5h");
    expect(parse("a 2h").tokens[0].label).toBe("2h");
    expect(parse("a 45m").tokens[0].label).toBe("45m");
  });

  it("reads the lines that the first-run tasks suggest", () => {
    expect(parse("Tomorrow 14:00 !must Ship plan", WED, "en")).toMatchObject({
      title: "Ship plan",
      priority: "P0",
      scheduledDate: "2026-12-31",
      dueAt: local("2026-12-31", "14:00"),
      timeLabel: "Tomorrow 14:00",
    });
    expect(parse("明早9点 必做 写周报 工作日")).toMatchObject({
      title: "写周报",
      priority: "P0",
      recurrence: "weekdays",
      scheduledDate: "2026-12-31",
      dueAt: local("2026-12-31", "09:00"),
    });
  });

  it("reads the two sample lines of the add field", () => {
    expect(parse("明天 下午3点 开会 30分钟 P1")).toMatchObject({
      title: "开会",
      priority: "P1",
      estimatedMin: 30,
      scheduledDate: "2026-12-31",
      dueAt: local("2026-12-31", "15:00"),
    });
    expect(parse("tomorrow 15:00 meeting 30m p1", WED, "en")).toMatchObject({
      title: "meeting",
      priority: "P1",
      estimatedMin: 30,
      scheduledDate: "2026-12-31",
      dueAt: local("2026-12-31", "15:00"),
    });
  });
});

describe("replacePriorityTokens", () => {
  it.each([
    ["写报告 !p0 明天", "P1", { text: "写报告 P1 明天", replaced: true }],
    ["  !urgent fix  it ", " ", { text: "fix it ", replaced: true }],
    ["写报告p1计划", "P3", { text: "写报告P3计划", replaced: true }],
    ["no  priority here ", " ", { text: "no  priority here ", replaced: false }],
  ])("%s -> %s", (text, replacement, expected) => {
    expect(replacePriorityTokens(text, replacement)).toEqual(expected);
  });
});

describe("stripTimeExpressions", () => {
  it.each([
    ["开会 14:00-15:00 明天", "开会 明天"],
    ["交付 下班前  下午3点半 9:15", "交付"],
    ["no time here", "no time here"],
  ])("%s -> %s", (text, expected) => {
    expect(stripTimeExpressions(text)).toBe(expected);
  });
});
