// The quick-capture grammar: one typed line in Chinese or English becomes a task. Each rule
// takes the phrases it recognises out of the text and leaves a token behind; what remains is
// the title. A pure function of the text, the clock, the rollover hour, the locale and the
// tokens the user has cancelled.
import {
  addDaysToDate,
  combineDateTime,
  daysBetween,
  logicalDate,
  nextWeekdayOnOrAfter,
  recurrenceDetailLabel,
  recurrenceLabel,
  weekdayOfDate,
} from "../lib/dates";

export type QuickCaptureTokenKind = "priority" | "recurrence" | "duration" | "date" | "timeRange";

export interface QuickCaptureToken {
  /** The kind, a colon and the raw phrase; what the set of cancelled tokens holds. */
  id: string;
  kind: QuickCaptureTokenKind;
  raw: string;
  label: string;
}

export interface QuickCaptureResult {
  title: string;
  priority: string;
  estimatedMin: number | null;
  startAt: string | null;
  dueAt: string | null;
  scheduledDate: string;
  recurrence: string | null;
  isPastDueTime: boolean;
  suggestedTomorrowStartAt: string | null;
  suggestedTomorrowDueAt: string | null;
  startTimeLabel: string | null;
  timeLabel: string | null;
  tokens: QuickCaptureToken[];
}

// ---- pattern pieces -------------------------------------------------------------------------

const WS = "\\p{White_Space}";
const IDEOGRAPH = "\\u4E00-\\u9FFF";
const AT_WORD_START = `(?<=^|[${WS}])`;
const AT_WORD_START_OR_IDEOGRAPH = `(?<=^|[${WS}${IDEOGRAPH}])`;
const AT_WORD_END = `(?=[${WS}]|$)`;
const BEFORE_SPACE_OR_IDEOGRAPH = `(?=[${WS}${IDEOGRAPH}]|$)`;
const BEFORE_SPACE_DIGIT_OR_IDEOGRAPH = `(?=[${WS}0-9${IDEOGRAPH}]|$)`;
const HOUR = "(2[0-3]|[01][0-9]|[0-9])";
const MINUTES = "([0-5][0-9])";
const COLON = "[:：]";

function escapeRegExp(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/**
 * A literal whose ASCII letters match in either case and whose blanks stand for any run of
 * white space. Built by hand rather than with the `i` flag, which would also fold letters
 * such as the Kelvin sign into k.
 */
function literal(word: string, caseInsensitive: boolean): string {
  let out = "";
  for (const ch of word) {
    if (ch === " ") out += `[${WS}]+`;
    else if (caseInsensitive && /[a-z]/i.test(ch)) out += `[${ch.toLowerCase()}${ch.toUpperCase()}]`;
    else out += escapeRegExp(ch);
  }
  return out;
}

function anyOf(words: readonly string[], caseInsensitive: boolean): string {
  return words.map((w) => literal(w, caseInsensitive)).join("|");
}

function pattern(source: string): RegExp {
  return new RegExp(source, "gu");
}

/** Lower case with every run of white space made one blank: the key of the word tables. */
function normalizePhrase(phrase: string): string {
  return phrase.toLowerCase().replace(/\p{White_Space}+/gu, " ");
}

// ---- word tables ----------------------------------------------------------------------------

const PRIORITY_BY_WORD: Record<string, string> = {
  p0: "P0",
  紧急: "P0",
  必做: "P0",
  urgent: "P0",
  must: "P0",
  p1: "P1",
  高: "P1",
  重要: "P1",
  优先: "P1",
  high: "P1",
  p2: "P2",
  中: "P2",
  常规: "P2",
  med: "P2",
  medium: "P2",
  p3: "P3",
  低: "P3",
  稍后: "P3",
  有空: "P3",
  low: "P3",
  later: "P3",
};
const MARKED_PRIORITY_WORDS = [
  "紧急",
  "必做",
  "重要",
  "优先",
  "高",
  "中",
  "常规",
  "低",
  "稍后",
  "有空",
  "urgent",
  "must",
  "high",
  "med",
  "medium",
  "low",
  "later",
];

const CHINESE_DAY: Record<string, number> = { 日: 0, 天: 0, 一: 1, 二: 2, 三: 3, 四: 4, 五: 5, 六: 6 };
const ENGLISH_DAY: Record<string, number> = {
  sun: 0,
  sunday: 0,
  mon: 1,
  monday: 1,
  tue: 2,
  tuesday: 2,
  wed: 3,
  wednesday: 3,
  thu: 4,
  thursday: 4,
  fri: 5,
  friday: 5,
  sat: 6,
  saturday: 6,
};
const CHINESE_DAY_CHARS = "[一二三四五六日天]";
const ENGLISH_DAY_NAMES = `(${anyOf(Object.keys(ENGLISH_DAY), true)})`;

const RECURRENCE_WORDS = [
  "每个工作日",
  "工作日",
  "周一到周五",
  "周一至周五",
  "每天",
  "每日",
  "每周",
  "每星期",
  "every weekday",
  "weekdays",
  "every day",
  "everyday",
  "daily",
  "every week",
  "weekly",
];
const RECURRENCE_BY_WORD: Record<string, string> = {
  每个工作日: "weekdays",
  工作日: "weekdays",
  周一到周五: "weekdays",
  周一至周五: "weekdays",
  weekdays: "weekdays",
  "every weekday": "weekdays",
  每周: "weekly",
  每星期: "weekly",
  weekly: "weekly",
  "every week": "weekly",
};

const DURATION_WORDS: Record<string, number> = {
  半小时: 30,
  半个小时: 30,
  一刻钟: 15,
  一小时: 60,
  两小时: 120,
  俩小时: 120,
};
const DURATION_UNITS = ["h", "hr", "hrs", "小时", "m", "min", "mins", "分钟", "分"];
const HOUR_UNITS = new Set(["h", "hr", "hrs", "小时"]);

const DAY_WORDS: ReadonlyArray<{ word: string; offset: number; hour: number | null }> = [
  { word: "明天早上", offset: 1, hour: 9 },
  { word: "明天上午", offset: 1, hour: 9 },
  { word: "明早", offset: 1, hour: 9 },
  { word: "明晚", offset: 1, hour: 19 },
  { word: "今早", offset: 0, hour: 9 },
  { word: "今晚", offset: 0, hour: 21 },
  { word: "今天", offset: 0, hour: null },
  { word: "今日", offset: 0, hour: null },
  { word: "明天", offset: 1, hour: null },
  { word: "明日", offset: 1, hour: null },
  { word: "后天", offset: 2, hour: null },
  { word: "today", offset: 0, hour: null },
  { word: "tomorrow", offset: 1, hour: null },
];
/** Day words that speak of the evening: a bare hour below 12 after them is an evening hour. */
const EVENING_DAY_WORDS = new Set(["今晚", "明晚"]);

const FIXED_TIMES: Record<string, [number, number]> = {
  下班前: [18, 0],
  下班: [18, 0],
  午休前: [12, 0],
  午休: [12, 30],
};

// ---- the rules' patterns ----------------------------------------------------------------------

const PRIORITY_RE = pattern(
  `${AT_WORD_START_OR_IDEOGRAPH}(?:` +
    `[!！]?[pP][0-3]${BEFORE_SPACE_OR_IDEOGRAPH}` +
    `|[!！](?:${anyOf(MARKED_PRIORITY_WORDS, true)})${AT_WORD_END}` +
    `|(?:紧急|必做)${AT_WORD_END})`,
);
const WEEKLY_DAY_RE = pattern(
  `${AT_WORD_START}(?:(?:每周|每星期)(${CHINESE_DAY_CHARS})|${literal("every", true)}[${WS}]+${ENGLISH_DAY_NAMES})` +
    BEFORE_SPACE_OR_IDEOGRAPH,
);
const RECURRENCE_WORD_RE = pattern(`${AT_WORD_START}(?:${anyOf(RECURRENCE_WORDS, true)})${BEFORE_SPACE_OR_IDEOGRAPH}`);
const DURATION_WORD_RE = pattern(`${AT_WORD_START}(?:${anyOf(Object.keys(DURATION_WORDS), false)})${AT_WORD_END}`);
const DURATION_NUMBER_RE = pattern(
  `${AT_WORD_START}([0-9]+(?:\\.[0-9]+)?)[${WS}]*(${anyOf(DURATION_UNITS, true)})${AT_WORD_END}`,
);
const WEEK_DAY_RE = pattern(
  `${AT_WORD_START}(?:(下周|下星期|本周|这周)(${CHINESE_DAY_CHARS})|${literal("next", true)}[${WS}]+${ENGLISH_DAY_NAMES})` +
    BEFORE_SPACE_DIGIT_OR_IDEOGRAPH,
);
// The white space before a day word is taken with it.
const DAY_WORD_RE = pattern(
  `(^|[${WS}])(${anyOf(
    DAY_WORDS.map((d) => d.word),
    true,
  )})(?=[${WS}0-9]|$)`,
);
const TIME_RANGE_RE = pattern(
  `${AT_WORD_START}${HOUR}${COLON}${MINUTES}[${WS}]*[-~～至到][${WS}]*${HOUR}${COLON}${MINUTES}${AT_WORD_END}`,
);
const FIXED_TIME_RE = pattern(`${AT_WORD_START}(?:${anyOf(Object.keys(FIXED_TIMES), false)})${AT_WORD_END}`);
const DIAN_CLOCK_RE = pattern(
  `${AT_WORD_START}(早上|上午|中午|下午|晚上)?${HOUR}点(?:(半)|${MINUTES}分?)?${AT_WORD_END}`,
);
const PLAIN_CLOCK_RE = pattern(`${AT_WORD_START}${HOUR}${COLON}${MINUTES}${AT_WORD_END}`);

const TOKEN_ORDER: readonly QuickCaptureTokenKind[] = ["priority", "recurrence", "duration", "date", "timeRange"];

// ---- helpers ----------------------------------------------------------------------------------

function pad2(n: number): string {
  return String(n).padStart(2, "0");
}

function clockText(hour: number, minute: number): string {
  return `${pad2(hour)}:${pad2(minute)}`;
}

function collapseBlanks(text: string): string {
  return text.replace(/\p{White_Space}+/gu, " ").trim();
}

/** Runs of two or more white-space characters become one blank. */
function squeezeBlankRuns(text: string): string {
  return text.replace(/\p{White_Space}{2,}/gu, " ");
}

function durationLabel(minutes: number): string {
  if (minutes < 60) return `${minutes}m`;
  return `${Math.round((minutes / 60) * 100) / 100}h`;
}

function weekdayFromMatch(chinese: string | undefined, english: string | undefined): number {
  if (chinese !== undefined) return CHINESE_DAY[chinese];
  return ENGLISH_DAY[(english ?? "").toLowerCase()];
}

/** Monday-based index of a JavaScript day number (Monday 0 … Sunday 6). */
function mondayIndex(day: number): number {
  return (day + 6) % 7;
}

/**
 * One pass of a rule: every match not cancelled is replaced by a blank and handed to `take`
 * in text order; a cancelled one stays as typed. `phraseGroup` names the capture group that
 * holds the phrase when the match also holds the white space before it.
 */
function applyRule(
  text: string,
  re: RegExp,
  kind: QuickCaptureTokenKind,
  cancelled: ReadonlySet<string> | undefined,
  take: (raw: string, groups: Array<string | undefined>) => void,
  phraseGroup?: number,
): string {
  return text.replace(re, (match: string, ...rest: unknown[]) => {
    const groups = rest.slice(0, -2) as Array<string | undefined>;
    const raw = phraseGroup === undefined ? match : (groups[phraseGroup - 1] ?? match);
    if (cancelled?.has(`${kind}:${raw}`)) return match;
    take(raw, groups);
    return " ";
  });
}

function token(kind: QuickCaptureTokenKind, raw: string, label: string): QuickCaptureToken {
  return { id: `${kind}:${raw}`, kind, raw, label };
}

// ---- the grammar ------------------------------------------------------------------------------

export function parseQuickCapture(
  input: string,
  now: Date = new Date(),
  rolloverHour = 4,
  locale: string = "zh-CN",
  cancelledTokenIds?: ReadonlySet<string> | readonly string[] | null,
): QuickCaptureResult {
  const cancelled =
    cancelledTokenIds == null
      ? undefined
      : cancelledTokenIds instanceof Set
        ? (cancelledTokenIds as ReadonlySet<string>)
        : new Set(cancelledTokenIds as readonly string[]);
  const en = locale === "en";
  const today = logicalDate(now, rolloverHour);
  let text = input.trim();

  const found: Partial<Record<QuickCaptureTokenKind, QuickCaptureToken>> = {};

  // 1. Priority.
  let priority = "P2";
  text = applyRule(text, PRIORITY_RE, "priority", cancelled, (raw) => {
    priority = PRIORITY_BY_WORD[raw.replace(/^[!！]/, "").toLowerCase()];
    found.priority = token("priority", raw, priority);
  });

  // 2. Recurrence: a weekly day first, the plain words only when that set nothing.
  let recurrence: string | null = null;
  let weeklyDay: number | null = null;
  text = applyRule(text, WEEKLY_DAY_RE, "recurrence", cancelled, (raw, [zhDay, enDay]) => {
    const day = weekdayFromMatch(zhDay, enDay);
    recurrence = "weekly";
    weeklyDay = day;
    found.recurrence = token(
      "recurrence",
      raw,
      recurrenceDetailLabel("weekly", nextWeekdayOnOrAfter(today, day), locale),
    );
  });
  if (recurrence === null) {
    text = applyRule(text, RECURRENCE_WORD_RE, "recurrence", cancelled, (raw) => {
      const kind = RECURRENCE_BY_WORD[normalizePhrase(raw)] ?? "daily";
      recurrence = kind;
      found.recurrence = token("recurrence", raw, recurrenceLabel(kind, locale));
    });
  }

  // 3. Duration: the words, then the numbers.
  let estimatedMin: number | null = null;
  const setDuration = (raw: string, minutes: number) => {
    estimatedMin = minutes;
    found.duration = token("duration", raw, durationLabel(minutes));
  };
  text = applyRule(text, DURATION_WORD_RE, "duration", cancelled, (raw) => setDuration(raw, DURATION_WORDS[raw]));
  text = text.replace(DURATION_NUMBER_RE, (match: string, amount: string, unit: string) => {
    const value = Number(amount);
    if (!Number.isFinite(value) || value === 0) return match;
    if (cancelled?.has(`duration:${match}`)) return match;
    const minutes = Math.round(HOUR_UNITS.has(unit.toLowerCase()) ? value * 60 : value);
    setDuration(match, minutes);
    return " ";
  });

  // 4. Day.
  let dayOffset = 0;
  let defaultHour: number | null = null;
  let eveningDay = false;
  text = applyRule(text, WEEK_DAY_RE, "date", cancelled, (raw, [prefix, zhDay, enDay]) => {
    const day = weekdayFromMatch(zhDay, enDay);
    if (prefix === "本周" || prefix === "这周") {
      dayOffset = daysBetween(today, nextWeekdayOnOrAfter(today, day));
    } else {
      dayOffset = 7 - mondayIndex(weekdayOfDate(today)) + mondayIndex(day);
    }
    found.date = token("date", raw, raw);
  });
  if (found.date === undefined) {
    text = applyRule(
      text,
      DAY_WORD_RE,
      "date",
      cancelled,
      (raw) => {
        const entry = DAY_WORDS.find((d) => d.word === raw.toLowerCase());
        if (!entry) return;
        dayOffset = entry.offset;
        defaultHour = entry.hour;
        eveningDay = EVENING_DAY_WORDS.has(entry.word);
        found.date = token("date", raw, raw);
      },
      2,
    );
  }
  if (found.date === undefined && weeklyDay !== null) {
    dayOffset = daysBetween(today, nextWeekdayOnOrAfter(today, weeklyDay));
  }

  // 5. Time.
  let start: [number, number] | null = null;
  let due: [number, number] | null = null;
  text = applyRule(text, TIME_RANGE_RE, "timeRange", cancelled, (raw, [sh, sm, dh, dm]) => {
    start = [Number(sh), Number(sm)];
    due = [Number(dh), Number(dm)];
    found.timeRange = token("timeRange", raw, `${clockText(...start)}-${clockText(...due)}`);
  });
  if (start === null) {
    const setDue = (raw: string, hour: number, minute: number) => {
      due = [hour, minute];
      found.timeRange = token("timeRange", raw, clockText(hour, minute));
    };
    // After 今晚 or 明晚 an hour without a part of day of its own is an evening hour.
    const bareHour = (hour: number) => (eveningDay && hour < 12 ? hour + 12 : hour);
    text = applyRule(text, FIXED_TIME_RE, "timeRange", cancelled, (raw) => setDue(raw, ...FIXED_TIMES[raw]));
    text = applyRule(text, DIAN_CLOCK_RE, "timeRange", cancelled, (raw, [part, h, half, mm]) => {
      let hour = Number(h);
      if ((part === "下午" || part === "晚上") && hour < 12) hour += 12;
      // Noon followed by a small hour is early afternoon: 中午1点 is 13:00.
      else if (part === "中午" && hour >= 1 && hour <= 5) hour += 12;
      else if (part === undefined) hour = bareHour(hour);
      setDue(raw, hour, half ? 30 : mm ? Number(mm) : 0);
    });
    text = applyRule(text, PLAIN_CLOCK_RE, "timeRange", cancelled, (raw, [h, mm]) =>
      setDue(raw, bareHour(Number(h)), Number(mm)),
    );
  }
  if (due === null && defaultHour !== null) due = [defaultHour, 0];

  // 6. Day of the task.
  const taskDay = addDaysToDate(today, dayOffset);
  const scheduledDate = dayOffset === 0 ? today : taskDay;
  let prefix = "";
  if (dayOffset === 1) prefix = en ? "Tomorrow " : "明天 ";
  else if (dayOffset === 2) prefix = en ? "+2d " : "后天 ";
  else if (dayOffset >= 3) prefix = `${scheduledDate.slice(5, 10)} `;

  // 7. Instants.
  let startAt: string | null = null;
  let dueAt: string | null = null;
  let isPastDueTime = false;
  let suggestedTomorrowStartAt: string | null = null;
  let suggestedTomorrowDueAt: string | null = null;
  let startTimeLabel: string | null = null;
  let timeLabel: string | null = null;
  const startClock = start as [number, number] | null;
  const dueClock = due as [number, number] | null;
  const instantMs = (date: string, clock: string) => Date.parse(combineDateTime(date, clock) ?? "");
  if (startClock && dueClock) {
    const startText = clockText(...startClock);
    const dueText = clockText(...dueClock);
    const startMs = instantMs(taskDay, startText);
    // A range whose end is not after its start runs across midnight.
    const dueDay = instantMs(taskDay, dueText) <= startMs ? addDaysToDate(taskDay, 1) : taskDay;
    const dueMs = instantMs(dueDay, dueText);
    startAt = combineDateTime(taskDay, startText);
    dueAt = combineDateTime(dueDay, dueText);
    const span = Math.round((dueMs - startMs) / 60_000);
    if (estimatedMin === null && span > 0 && span <= 720) estimatedMin = span;
    startTimeLabel = startText;
    timeLabel = `${prefix}${startText}-${dueText}`;
    if (dayOffset === 0 && dueMs < now.getTime()) {
      isPastDueTime = true;
      suggestedTomorrowStartAt = combineDateTime(addDaysToDate(taskDay, 1), startText);
      suggestedTomorrowDueAt = combineDateTime(addDaysToDate(dueDay, 1), dueText);
    }
  } else if (dueClock) {
    const dueText = clockText(...dueClock);
    dueAt = combineDateTime(taskDay, dueText);
    timeLabel = `${prefix}${dueText}`;
    if (dayOffset === 0 && instantMs(taskDay, dueText) < now.getTime()) {
      isPastDueTime = true;
      suggestedTomorrowDueAt = combineDateTime(addDaysToDate(taskDay, 1), dueText);
    }
  }

  const tokens = TOKEN_ORDER.flatMap((kind) => (found[kind] ? [found[kind]] : []));
  return {
    title: collapseBlanks(text),
    priority,
    estimatedMin,
    startAt,
    dueAt,
    scheduledDate,
    recurrence,
    isPastDueTime,
    suggestedTomorrowStartAt,
    suggestedTomorrowDueAt,
    startTimeLabel,
    timeLabel,
    tokens,
  };
}

/**
 * Rewrites every priority phrase to `replacement`, so that a priority chosen with a button
 * replaces the one typed instead of contradicting it.
 */
export function replacePriorityTokens(text: string, replacement = " "): { text: string; replaced: boolean } {
  let replaced = false;
  const out = text.replace(PRIORITY_RE, () => {
    replaced = true;
    return replacement;
  });
  if (!replaced) return { text, replaced };
  return { text: squeezeBlankRuns(out).replace(/^\p{White_Space}+/u, ""), replaced };
}

/** Removes the typed time phrases, so that a time chosen with a picker does not contradict them. */
export function stripTimeExpressions(text: string): string {
  let out = text;
  for (const re of [TIME_RANGE_RE, FIXED_TIME_RE, DIAN_CLOCK_RE, PLAIN_CLOCK_RE]) out = out.replace(re, " ");
  return squeezeBlankRuns(out).trim();
}
