import { describe, expect, it } from "vitest";
import { defaultPeriodicReminders, type PeriodicReminder } from "../records";
import { testTask } from "../testing/tasks";
import {
  computeTaskAlerts,
  isMinuteInRange,
  isPeriodicReminderActive,
  isRemindersMuted,
  nextPeriodicReminder,
  parseClockMinutes,
  type PeriodicRuleState,
} from "./engine";

/** Monday 28 December 2026 at a local clock time. */
const mon = (h: number, m = 0, s = 0) => new Date(2026, 11, 28, h, m, s);
const minuteStamp = (d: Date) => Math.floor(d.getTime() / 60_000);

function rule(over: Partial<PeriodicReminder> = {}): PeriodicReminder {
  return { ...defaultPeriodicReminders()[0], ...over };
}

/** Runs the plan tick's periodic step every 30 s over a span; returns the local times it fired. */
function ticks(rules: PeriodicReminder[], from: Date, to: Date, states = new Map<string, PeriodicRuleState>()) {
  const fired: string[] = [];
  for (let t = from.getTime(); t <= to.getTime(); t += 30_000) {
    const now = new Date(t);
    const due = nextPeriodicReminder(rules, states, now);
    if (due) {
      fired.push(`${String(now.getHours()).padStart(2, "0")}:${String(now.getMinutes()).padStart(2, "0")}`);
      states.set(due.id, { lastResetAt: t, snoozedUntil: null }); // dismissed at once
    }
  }
  return fired;
}

describe("clock ranges", () => {
  it.each([
    ["09:00", 540],
    [" 9:05 ", 545],
    ["23:59", 1439],
    ["24:00", null],
    ["9:5", null],
    ["", null],
    ["noon", null],
  ])("parseClockMinutes(%j) = %j", (text, minutes) => {
    expect(parseClockMinutes(text)).toBe(minutes);
  });

  it.each([
    // minute, start, end, includeEnd, inside
    [23 * 60, "22:00", "06:00", true, true],
    [5 * 60 + 59, "22:00", "06:00", true, true],
    [6 * 60, "22:00", "06:00", true, true],
    [6 * 60 + 1, "22:00", "06:00", true, false],
    [30, "23:00", "01:00", false, true],
    [60, "23:00", "01:00", false, false],
    [600, "10:00", "10:00", false, false],
    [600, "10:00", "10:00", true, true],
    [600, "x", "18:00", true, false],
  ])("minute %i in %s-%s (end %s) is %s", (minute, start, end, includeEnd, inside) => {
    expect(isMinuteInRange(minute, start, end, includeEnd)).toBe(inside);
  });

  it("treats an unreadable bound as the whole day and keeps weekends and quiet ranges out", () => {
    expect(isPeriodicReminderActive(rule({ startTime: "soon" }), mon(23, 30))).toBe(true);
    expect(isPeriodicReminderActive(rule(), mon(18, 0, 59))).toBe(true);
    expect(isPeriodicReminderActive(rule(), mon(18, 1))).toBe(false);
    expect(isPeriodicReminderActive(rule(), mon(12, 10))).toBe(false);
    expect(isPeriodicReminderActive(rule(), new Date(2026, 11, 27, 10))).toBe(false); // Sunday
    expect(isPeriodicReminderActive(rule({ weekdaysOnly: false }), new Date(2026, 11, 27, 10))).toBe(true);
    expect(isPeriodicReminderActive(rule({ enabled: false }), mon(10))).toBe(false);
  });
});

describe("nextPeriodicReminder", () => {
  it("counts from the first sight, restarts through the quiet range and waits a full interval after it", () => {
    // The page opens at 10:05 on a Monday; dismissed at once every time it fires.
    expect(ticks([rule()], mon(10, 5), mon(16, 0))).toEqual(["11:05", "14:30", "15:30"]);
  });

  it("waits at least five minutes whatever the interval", () => {
    expect(ticks([rule({ intervalMin: 1 })], mon(10, 0), mon(10, 12))).toEqual(["10:05", "10:10"]);
  });

  it("stays due until dismissed, then returns the next due rule", () => {
    const states = new Map<string, PeriodicRuleState>();
    const a = rule({ id: "a" });
    const b = rule({ id: "b", intervalMin: 30 });
    nextPeriodicReminder([a, b], states, mon(10));
    expect(nextPeriodicReminder([a, b], states, mon(10, 40))?.id).toBe("b");
    expect(nextPeriodicReminder([a, b], states, mon(10, 41))?.id).toBe("b");
    expect(nextPeriodicReminder([a, b], states, mon(11))?.id).toBe("a");
    // Disabling a rule leaves its state alone.
    expect(nextPeriodicReminder([{ ...a, enabled: false }, b], states, mon(11))?.id).toBe("b");
    expect(states.get("a")?.lastResetAt).toBe(mon(10).getTime());
  });

  it("makes a snoozed rule due at the snooze's end and forgets the snooze outside the window", () => {
    const states = new Map<string, PeriodicRuleState>([
      ["rest-default", { lastResetAt: mon(10).getTime(), snoozedUntil: mon(10, 10).getTime() }],
    ]);
    expect(nextPeriodicReminder([rule()], states, mon(10, 9, 59))).toBeNull();
    expect(nextPeriodicReminder([rule()], states, mon(10, 10))?.id).toBe("rest-default");

    states.set("rest-default", { lastResetAt: mon(11, 55).getTime(), snoozedUntil: mon(12, 5).getTime() });
    expect(nextPeriodicReminder([rule()], states, mon(12, 1))).toBeNull();
    expect(states.get("rest-default")).toMatchObject({ snoozedUntil: null, pausedOutsideWindow: true });
  });
});

describe("isRemindersMuted", () => {
  it.each([
    [true, null, true],
    [true, "2020-01-01T00:00:00Z", true],
    [false, "2026-12-28T11:00:00.000Z", true],
    [false, "2026-12-28T08:00:00.000Z", false],
    [false, "not a time", false],
    [false, null, false],
  ])("muted %s until %s -> %s", (remindersMuted, remindersMutedUntil, expected) => {
    expect(isRemindersMuted({ remindersMuted, remindersMutedUntil }, mon(10))).toBe(expected);
  });
});

describe("computeTaskAlerts", () => {
  const due = (h: number, m = 0) => mon(h, m).toISOString();

  /** Ticks every 30 s from `from` to `to`; returns each alert with the local time it came. */
  function alertTicks(tasks: ReturnType<typeof testTask>[], from: Date, to: Date, locale = "en") {
    const fired = new Set<string>();
    const out: Array<{ at: string; body: string; title: string }> = [];
    for (let t = from.getTime(); t <= to.getTime(); t += 30_000) {
      const now = new Date(t);
      for (const alert of computeTaskAlerts(tasks, fired, now, locale)) {
        out.push({ at: now.toTimeString().slice(0, 8), body: alert.body, title: alert.title });
      }
    }
    return out;
  }

  it("alerts a P2 task from its due moment only, and not after three hours", () => {
    const tasks = [testTask("t", { title: "Report", dueAt: due(15) })];
    expect(alertTicks(tasks, mon(14, 50, 10), mon(18, 30, 10))).toEqual([
      { at: "15:00:10", body: '"Report" is past its deadline', title: "Velloran Urgent Alert" },
    ]);
    expect(computeTaskAlerts(tasks, new Set(), mon(18, 0, 1), "en")).toEqual([]);
  });

  it("alerts a P0 task ten minutes ahead and again when it is overdue", () => {
    const tasks = [testTask("t", { title: "发布", priority: "P0", dueAt: due(15) })];
    expect(alertTicks(tasks, mon(14, 40, 5), mon(15, 30, 5), "zh-CN")).toEqual([
      { at: "14:50:05", body: "「发布」将在 10 分钟后到期", title: "青屿待办 紧急提醒" },
      { at: "15:00:05", body: "「发布」已到达或超过截止时间", title: "青屿待办 紧急提醒" },
    ]);
  });

  it("alerts a P1 task fifteen minutes ahead with a plain title", () => {
    const [alert] = computeTaskAlerts(
      [testTask("t", { title: "Sync", priority: "P1", dueAt: due(15) })],
      new Set(),
      mon(14, 45),
      "en",
    );
    expect(alert).toMatchObject({ title: "Velloran Task Reminder", body: '"Sync" is due in 15 min', isUrgent: false });
  });

  it("raises a due time reached within the last half-minute once, as overdue", () => {
    const fired = new Set<string>();
    const tasks = [testTask("t", { title: "Ship", priority: "P0", dueAt: due(15) })];
    const [first] = computeTaskAlerts(tasks, fired, mon(14, 59, 40), "en");
    expect(first.body).toBe('"Ship" is past its deadline');
    // A reload runs the tick again before the due time, then the regular tick follows it.
    expect(computeTaskAlerts(tasks, fired, mon(14, 59, 50), "en")).toEqual([]);
    expect(computeTaskAlerts(tasks, fired, mon(15, 0, 10), "en")).toEqual([]);
  });

  it("alerts a start time once between five minutes before and ten after", () => {
    const tasks = [testTask("s", { title: "Standup", startAt: mon(9).toISOString() })];
    expect(alertTicks(tasks, mon(8, 50), mon(9, 30))).toEqual([
      { at: "08:55:00", body: '"Standup" starts in 5 min', title: "Velloran Start Reminder" },
    ]);
    const late = computeTaskAlerts(tasks, new Set(), mon(9, 10), "zh-CN");
    expect(late[0].body).toBe("「Standup」已到计划开始时间");
  });

  it("alerts again when the due time changes, and never for tasks that are not pending", () => {
    const fired = new Set<string>();
    const task = testTask("t", { dueAt: due(15) });
    expect(computeTaskAlerts([task], fired, mon(15, 1), "en")).toHaveLength(1);
    expect(computeTaskAlerts([task], fired, mon(15, 2), "en")).toHaveLength(0);
    expect(computeTaskAlerts([{ ...task, dueAt: due(15, 2) }], fired, mon(15, 2), "en")).toHaveLength(1);
    expect(computeTaskAlerts([{ ...task, id: "c", status: "completed" }], fired, mon(15, 1), "en")).toEqual([]);
  });

  it("joins several alerts of one tick into one batch alert", () => {
    const now = mon(15, 0, 30);
    const tasks = ["A", "B", "C", "D"].map((t) => testTask(t, { title: t, dueAt: due(15) }));
    const [en] = computeTaskAlerts(tasks.slice(0, 2), new Set(), now, "en");
    expect(en).toEqual({
      key: `batch:${minuteStamp(now)}`,
      title: "Velloran · 2 Task Alerts",
      body: "A, B",
      isUrgent: true,
      taskIds: ["A", "B"],
    });
    const [zh] = computeTaskAlerts(tasks, new Set(), now, "zh-CN");
    expect(zh).toMatchObject({ title: "青屿待办 · 4 项任务时间提醒", body: "A、B、C 等" });
    const [single] = computeTaskAlerts(tasks.slice(0, 1), new Set(), now, "en");
    expect(single.key).toBe(`A:${minuteStamp(now)}`);
  });
});
