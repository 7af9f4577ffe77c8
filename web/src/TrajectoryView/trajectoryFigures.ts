// The review of the last 7 or 30 logical days: per-day buckets, totals, the streak, the time band
// in which most tasks get done, the latest completions and one line of insight. Pure, so that the
// view and the share card read the same figures.
import type { Task } from "../records";
import { addDaysToDate, logicalDate } from "../lib/dates";
import { liveFocusedSeconds } from "../lib/taskOrder";
import { formatDuration } from "../TaskVisuals/formatDuration";
import { pick } from "../lib/localeText";

export interface FocusTimeBand {
  id: string;
  zh: string;
  en: string;
  range: string;
  matches: (hour: number) => boolean;
}

export const focusTimeBands: readonly FocusTimeBand[] = [
  { id: "early", zh: "清晨", en: "Early morning", range: "06:00–09:00", matches: (h) => h >= 6 && h < 9 },
  { id: "morning", zh: "上午", en: "Morning", range: "09:00–12:00", matches: (h) => h >= 9 && h < 12 },
  { id: "noon", zh: "午间", en: "Midday", range: "12:00–14:00", matches: (h) => h >= 12 && h < 14 },
  { id: "afternoon", zh: "下午", en: "Afternoon", range: "14:00–18:00", matches: (h) => h >= 14 && h < 18 },
  { id: "evening", zh: "傍晚", en: "Evening", range: "18:00–21:00", matches: (h) => h >= 18 && h < 21 },
  { id: "night", zh: "夜深", en: "Late night", range: "21:00–02:00", matches: (h) => h >= 21 || h < 2 },
  { id: "wee", zh: "凌晨", en: "Wee hours", range: "02:00–06:00", matches: (h) => h >= 2 && h < 6 },
];

const ZH_WEEKDAYS = ["日", "一", "二", "三", "四", "五", "六"];
const EN_WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

export interface DayBucket {
  dateStr: string;
  shortLabel: string;
  weekdayLabel: string;
  completedTasks: Task[];
  focusedSec: number;
  highPriorityDone: number;
  subtasksDone: number;
  intensity: number;
}

export interface Highlight {
  task: Task;
  dateStr: string;
}

export interface PeakWindow {
  band: FocusTimeBand;
  share: number;
}

export interface TrajectoryFigures {
  rangeDays: number;
  buckets: DayBucket[];
  totalFocusedSec: number;
  totalCompleted: number;
  totalSubtasksDone: number;
  highPriorityDone: number;
  activeDays: number;
  streakDays: number;
  peak: PeakWindow | null;
  aiAssistedCount: number;
  highlights: Highlight[];
}

export interface ActivityRef {
  taskId?: string | null;
}

export interface TrajectoryInput {
  tasks: readonly Task[];
  logicalToday: string;
  rolloverHour?: number;
  rangeDays: number;
  aiActivityCount?: number;
  aiActivities?: readonly ActivityRef[];
  now?: Date;
}

function instantMs(text: string | null | undefined): number | null {
  if (!text) return null;
  const ms = Date.parse(text);
  return Number.isNaN(ms) ? null : ms;
}

function bucketOf(date: string, locale: string): DayBucket {
  const [, m, d] = date.split("-").map(Number);
  const weekday = new Date(`${date}T12:00:00`).getDay();
  return {
    dateStr: date,
    shortLabel: `${m}/${d}`,
    weekdayLabel: locale === "zh-CN" ? ZH_WEEKDAYS[weekday] : EN_WEEKDAYS[weekday],
    completedTasks: [],
    focusedSec: 0,
    highPriorityDone: 0,
    subtasksDone: 0,
    intensity: 0,
  };
}

/** The range's dates, oldest first, ending on the logical day. */
export function rangeDates(logicalToday: string, rangeDays: number): string[] {
  return Array.from({ length: rangeDays }, (_, i) => addDaysToDate(logicalToday, i - (rangeDays - 1)));
}

/** A day's weight: a minute of focus counts 1, a completion 18. */
export function intensities(buckets: readonly Pick<DayBucket, "focusedSec" | "completedTasks">[]): number[] {
  const scores = buckets.map((b) => b.focusedSec / 60 + 18 * b.completedTasks.length);
  const max = Math.max(1, ...scores);
  return scores.map((score) => (score <= 0 ? 0 : Math.max(0.22, Math.min(1, score / max))));
}

/** Active days walking back from the logical day; an idle logical day does not break the run. */
export function streakOf(active: readonly boolean[]): number {
  let streak = 0;
  for (let i = active.length - 1; i >= 0; i -= 1) {
    if (active[i]) streak += 1;
    else if (i === active.length - 1) continue;
    else break;
  }
  return streak;
}

export function computeTrajectory(input: TrajectoryInput, locale: string): TrajectoryFigures {
  const { tasks, logicalToday, rangeDays } = input;
  const rolloverHour = input.rolloverHour ?? 4;
  const now = input.now ?? new Date();
  const buckets = rangeDates(logicalToday, rangeDays).map((date) => bucketOf(date, locale));
  const byDate = new Map(buckets.map((b) => [b.dateStr, b]));
  const bandCounts = new Map<string, { count: number; first: number }>();
  const aiTasks = new Set<string>();
  const highlights: (Highlight & { at: number })[] = [];
  let order = 0;

  for (const task of tasks) {
    if (task.deletedAt || task.status === "abandoned") continue;
    const completed = task.status === "completed";
    const completedMs = completed ? instantMs(task.completedAt) : null;
    const day = completedMs !== null ? logicalDate(completedMs, rolloverHour) : task.scheduledDate;
    const bucket = byDate.get(day);
    if (!bucket) continue;
    bucket.focusedSec += liveFocusedSeconds(task, now);
    if (task.sourceApp && task.sourceApp !== "onboarding") aiTasks.add(task.id);
    if (!completed) continue;
    bucket.completedTasks.push(task);
    if (task.priority === "P0" || task.priority === "P1") bucket.highPriorityDone += 1;
    bucket.subtasksDone += (task.subtasks ?? []).filter((s) => s.completed).length;
    if (completedMs !== null) {
      const hour = new Date(completedMs).getHours();
      const band = focusTimeBands.find((b) => b.matches(hour));
      if (band) {
        const entry = bandCounts.get(band.id) ?? { count: 0, first: order };
        entry.count += 1;
        bandCounts.set(band.id, entry);
      }
    }
    order += 1;
    const at = completedMs ?? new Date(`${bucket.dateStr}T00:00:00`).getTime();
    highlights.push({ task, dateStr: bucket.dateStr, at });
  }

  intensities(buckets).forEach((value, i) => {
    buckets[i].intensity = value;
  });
  const active = buckets.map((b) => b.focusedSec > 0 || b.completedTasks.length > 0);
  const totalCompleted = buckets.reduce((n, b) => n + b.completedTasks.length, 0);

  let peak: PeakWindow | null = null;
  if (totalCompleted >= 2) {
    let best: { band: FocusTimeBand; count: number; first: number } | null = null;
    for (const band of focusTimeBands) {
      const entry = bandCounts.get(band.id);
      if (!entry) continue;
      if (!best || entry.count > best.count || (entry.count === best.count && entry.first < best.first)) {
        best = { band, ...entry };
      }
    }
    if (best) peak = { band: best.band, share: Math.round((best.count / totalCompleted) * 100) };
  }

  const activities = input.aiActivities ?? [];
  const extra =
    activities.length > 0
      ? activities.filter((a) => !a.taskId || !aiTasks.has(a.taskId)).length
      : Math.max(0, (input.aiActivityCount ?? 0) - aiTasks.size);

  highlights.sort((a, b) => b.at - a.at);
  return {
    rangeDays,
    buckets,
    totalFocusedSec: buckets.reduce((n, b) => n + b.focusedSec, 0),
    totalCompleted,
    totalSubtasksDone: buckets.reduce((n, b) => n + b.subtasksDone, 0),
    highPriorityDone: buckets.reduce((n, b) => n + b.highPriorityDone, 0),
    activeDays: active.filter(Boolean).length,
    streakDays: streakOf(active),
    peak,
    aiAssistedCount: aiTasks.size + extra,
    highlights: highlights.slice(0, 12).map(({ task, dateStr }) => ({ task, dateStr })),
  };
}

/** The one line of insight under the echo card's tiles. */
export function echoInsight(figures: TrajectoryFigures, locale: string): string {
  const {
    totalCompleted,
    totalFocusedSec,
    peak,
    highPriorityDone: w,
    totalSubtasksDone: s,
    aiAssistedCount: n,
  } = figures;
  if (totalCompleted === 0 && totalFocusedSec === 0) {
    return pick(
      locale,
      "每一分钟专注都会在这里留下青屿，开始今天的第一件小事吧。",
      "Every focused minute leaves a ripple here. Start with one small step today.",
    );
  }
  const parts: string[] = [];
  if (peak) {
    parts.push(
      pick(
        locale,
        `你在 ${peak.band.range}（${peak.band.zh}）产出最稳，完成了 ${peak.share}% 的事项`,
        `Your steadiest flow is ${peak.band.range} (${peak.share}% of completions)`,
      ),
    );
  }
  if (w > 0) {
    parts.push(
      pick(
        locale,
        `攻克了 ${w} 件高优重点${s > 0 ? `，稳步走完 ${s} 个拆解步骤` : ""}`,
        `tackled ${w} high-priority task${w > 1 ? "s" : ""}`,
      ),
    );
  } else if (s > 0) {
    parts.push(pick(locale, `累计推进了 ${s} 个拆解步骤`, `checked off ${s} sub-steps`));
  }
  if (n > 0) parts.push(pick(locale, `AI 助手协同分担了 ${n} 次任务整理`, `AI assisted with ${n} syncs`));
  if (parts.length > 0) return pick(locale, `${parts.join("；")}。`, `${parts.join("; ")}.`);
  const time = formatDuration(totalFocusedSec);
  return pick(
    locale,
    `近 ${figures.rangeDays} 天累计专注 ${time}，点亮了 ${totalCompleted} 颗嫩芽。`,
    `${time} focused and ${totalCompleted} tasks completed over the last ${figures.rangeDays} days.`,
  );
}

export type ClockFormat = (moment: Date) => string;

export const localClock: ClockFormat = (moment) =>
  moment.toLocaleTimeString(undefined, { hour: "2-digit", minute: "2-digit" });

/** When a highlight was done: today or yesterday by name, else the short date, and the time. */
export function highlightDateLabel(
  highlight: Highlight,
  buckets: readonly DayBucket[],
  logicalToday: string,
  locale: string,
  clock: ClockFormat = localClock,
): string {
  const ms = instantMs(highlight.task.completedAt);
  const time = ms === null ? "" : clock(new Date(ms));
  const withTime = (word: string) => (time ? `${word} ${time}` : word);
  if (highlight.dateStr === logicalToday) return withTime(pick(locale, "今天", "Today"));
  if (highlight.dateStr === addDaysToDate(logicalToday, -1)) return withTime(pick(locale, "昨天", "Yesterday"));
  const short = buckets.find((b) => b.dateStr === highlight.dateStr)?.shortLabel ?? highlight.dateStr;
  return withTime(short);
}

export interface ShareCardData {
  rangeDays: number;
  logicalToday: string;
  locale: string;
  totalFocusedSec: number;
  totalCompleted: number;
  totalSubtasksDone: number;
  highPriorityDone: number;
  activeDays: number;
  streakDays: number;
  peakWindowLabel: string | null;
  peakWindowRange: string | null;
  echoInsight: string;
  buckets: {
    dateStr: string;
    shortLabel: string;
    weekdayLabel: string;
    completedCount: number;
    focusedSec: number;
    intensity: number;
  }[];
  highlights: { title: string; dateLabel: string; focusedSec: number; priority: string }[];
}

export function toShareCardData(
  figures: TrajectoryFigures,
  logicalToday: string,
  locale: string,
  clock: ClockFormat = localClock,
): ShareCardData {
  return {
    rangeDays: figures.rangeDays,
    logicalToday,
    locale,
    totalFocusedSec: figures.totalFocusedSec,
    totalCompleted: figures.totalCompleted,
    totalSubtasksDone: figures.totalSubtasksDone,
    highPriorityDone: figures.highPriorityDone,
    activeDays: figures.activeDays,
    streakDays: figures.streakDays,
    peakWindowLabel: figures.peak ? (locale === "zh-CN" ? figures.peak.band.zh : figures.peak.band.en) : null,
    peakWindowRange: figures.peak ? figures.peak.band.range : null,
    echoInsight: echoInsight(figures, locale),
    buckets: figures.buckets.map((b) => ({
      dateStr: b.dateStr,
      shortLabel: b.shortLabel,
      weekdayLabel: b.weekdayLabel,
      completedCount: b.completedTasks.length,
      focusedSec: b.focusedSec,
      intensity: b.intensity,
    })),
    highlights: figures.highlights.slice(0, 6).map((h) => ({
      title: h.task.title,
      dateLabel: highlightDateLabel(h, figures.buckets, logicalToday, locale, clock),
      focusedSec: h.task.actualSec,
      priority: String(h.task.priority),
    })),
  };
}
