import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Snapshot } from "../records";
import { settingsDefault } from "../records";
import {
  pruneRecentDeleted,
  readRecentDeleted,
  RECENT_DELETED_KEY,
  withDeleted,
  writeRecentDeleted,
} from "./recentDeleted";
import { aiActivitySentence, useAiActivityFeed } from "./useAiActivityFeed";
import { runPlanTick, type PlanTickDeps } from "./usePlanTick";
import { applyOpacityVariables } from "./useSnapshotLoader";
import { todayFocusedSeconds } from "./services";
import * as services from "./services";
import { storedAlertKeys } from "../reminders";
import { testSnapshot } from "../testing/snapshots";

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("recently deleted list", () => {
  const HOUR = 3_600_000;

  it("keeps the 20 newest of 21 deletions and drops entries an hour old", () => {
    let list: ReturnType<typeof pruneRecentDeleted> = [];
    for (let i = 0; i < 21; i++) list = withDeleted(list, { id: `t${i}`, title: `T${i}`, deletedAt: 1000 + i });
    const kept = writeRecentDeleted(window.localStorage, list, 2000);
    expect(kept).toHaveLength(20);
    expect(kept[0].id).toBe("t20");
    expect(kept.some((e) => e.id === "t0")).toBe(false);
    expect(readRecentDeleted(window.localStorage, 1020 + HOUR - 1)).toHaveLength(1);
    expect(readRecentDeleted(window.localStorage, 1020 + HOUR)).toEqual([]);
  });

  it("reads an unreadable value as empty and drops entries without an id", () => {
    window.localStorage.setItem(RECENT_DELETED_KEY, "{oops");
    expect(readRecentDeleted(window.localStorage, 0)).toEqual([]);
    window.localStorage.setItem(
      RECENT_DELETED_KEY,
      JSON.stringify([
        { title: "x", deletedAt: 5 },
        { id: "a", title: "A", deletedAt: 5 },
      ]),
    );
    expect(readRecentDeleted(window.localStorage, 10).map((e) => e.id)).toEqual(["a"]);
  });

  it("a second deletion of the same task replaces the first", () => {
    const list = withDeleted([{ id: "a", title: "A", deletedAt: 1 }], { id: "a", title: "A", deletedAt: 2 });
    expect(list).toEqual([{ id: "a", title: "A", deletedAt: 2 }]);
  });
});

describe("opacity variables", () => {
  it.each([
    [0.9, "1"],
    [0.5, "0.62"],
    [undefined, "0.96"],
  ])("capsule opacity %s gives the hover opacity %s", (capsuleOpacity, hover) => {
    const root = document.createElement("div");
    applyOpacityVariables({ ...settingsDefault(), capsuleOpacity: capsuleOpacity as number }, root);
    expect(root.style.getPropertyValue("--capsule-hover-opacity")).toBe(hover);
    expect(root.style.getPropertyValue("--panel-opacity")).toBe("0.92");
  });
});

function snapshotFor(logicalToday: string, over: Partial<Snapshot["settings"]> = {}): Snapshot {
  return testSnapshot({ logicalToday }, over);
}

describe("plan tick", () => {
  let deps: PlanTickDeps;
  const rule = settingsDefault().periodicReminders[0];
  beforeEach(() => {
    deps = {
      snapshot: null,
      locale: "en",
      activePeriodic: null,
      presentationDnd: false,
      raisedAlertKeys: storedAlertKeys(undefined),
      periodicStates: new Map(),
      reload: vi.fn(async () => undefined),
      setActiveTaskAlert: vi.fn(),
      setActivePeriodic: vi.fn(),
    };
    vi.spyOn(services, "nextPeriodicReminder").mockReturnValue(rule);
  });

  it("reloads once the rollover hour has passed and does nothing else that tick", () => {
    deps.snapshot = snapshotFor("2025-03-06");
    runPlanTick(deps, new Date(2025, 2, 7, 4, 0, 5));
    expect(deps.reload).toHaveBeenCalledTimes(1);
    expect(deps.setActivePeriodic).not.toHaveBeenCalled();

    runPlanTick(deps, new Date(2025, 2, 7, 3, 59));
    expect(deps.reload).toHaveBeenCalledTimes(1);
    expect(deps.setActivePeriodic).toHaveBeenCalledWith(rule);
  });

  it.each([
    ["do-not-disturb", { presentationDnd: true }, {}],
    ["a mute without end", {}, { remindersMuted: true }],
    ["a timed mute", {}, { remindersMutedUntil: new Date(2025, 2, 7, 12).toISOString() }],
  ])("raises nothing under %s but still checks the day", (_name, extra, settings) => {
    Object.assign(deps, extra);
    deps.snapshot = snapshotFor("2025-03-07", settings);
    runPlanTick(deps, new Date(2025, 2, 7, 10));
    expect(deps.setActivePeriodic).not.toHaveBeenCalled();
    deps.snapshot = snapshotFor("2025-03-06", settings);
    runPlanTick(deps, new Date(2025, 2, 7, 10));
    expect(deps.reload).toHaveBeenCalledTimes(1);
  });

  it("turns task alerts into the active alert and leaves an active periodic reminder alone", () => {
    vi.spyOn(services, "computeTaskAlerts").mockReturnValue([
      { key: "due:t1", title: "Task Overdue", body: "Write report", isUrgent: true, taskIds: ["t1", "t2"] },
    ]);
    deps.snapshot = snapshotFor("2025-03-07");
    deps.activePeriodic = rule;
    runPlanTick(deps, new Date(2025, 2, 7, 10));
    expect(deps.setActiveTaskAlert).toHaveBeenCalledWith({
      id: "due:t1",
      taskId: "t1",
      title: "Write report",
      subtitle: "Task Overdue",
      isPreview: false,
    });
    expect(deps.setActivePeriodic).not.toHaveBeenCalled();
  });
});

describe("live focus total", () => {
  it("adds running intervals from the start of the logical day, each task once", () => {
    const snapshot = snapshotFor("2025-03-07");
    const running = {
      ...({} as Snapshot["todayTasks"][number]),
      id: "a",
      status: "pending",
      isFocused: true,
      focusStartedAt: new Date(2025, 2, 7, 3, 0).toISOString(),
    };
    snapshot.todayTasks = [running];
    snapshot.rolloverTasks = [running, { ...running, id: "b", focusStartedAt: null }];
    snapshot.todayFocusedSec = 100;
    // Counted from 04:00, the start of the logical day, to 04:10.
    expect(todayFocusedSeconds(snapshot, new Date(2025, 2, 7, 4, 10))).toBe(700);
  });

  it("starts the day four elapsed hours after midnight on the morning clocks go forward", () => {
    const snapshot = snapshotFor("2025-03-30");
    snapshot.todayTasks = [
      {
        ...({} as Snapshot["todayTasks"][number]),
        id: "a",
        status: "pending",
        isFocused: true,
        focusStartedAt: "2025-03-30T04:00:00+02:00",
      },
    ];
    // The day began at 05:00 on the wall clock: only the hour from there to 06:00 is today's.
    expect(todayFocusedSeconds(snapshot, new Date("2025-03-30T06:00:00+02:00"))).toBe(3600);
  });
});

describe("AI activity feed", () => {
  it.each([
    ["created", "en", "MCP", 'AI (MCP) added "Ship"'],
    ["needs_attention", "en", null, 'AI needs your review on "Ship"'],
    ["subtask_added", "zh-CN", "Codex", "AI (Codex) 为「Ship」拆解了步骤"],
    ["moved", "zh-CN", null, "AI 更新了「Ship」"],
  ])("%s in %s", (kind, locale, source, expected) => {
    expect(aiActivitySentence(kind, "Ship", source, locale)).toBe(expected);
  });

  it("keeps 12 entries, newest first; the ribbon and highlight only with ambient feedback", () => {
    vi.useFakeTimers();
    const on = renderHook(() => useAiActivityFeed("en", true));
    act(() => {
      for (let i = 0; i < 13; i++) on.result.current.addActivity({ title: `T${i}`, taskId: `t${i}` });
    });
    expect(on.result.current.activities).toHaveLength(12);
    expect(on.result.current.activities[0]).toMatchObject({
      title: "T12",
      kind: "updated",
      detail: 'AI updated "T12"',
    });
    expect(on.result.current.ribbon?.title).toBe("T12");
    expect(on.result.current.highlighted).toContain("t12");
    act(() => vi.advanceTimersByTime(2500));
    expect(on.result.current.highlighted).toEqual([]);
    act(() => vi.advanceTimersByTime(1700));
    expect(on.result.current.ribbon).toBeNull();

    const off = renderHook(() => useAiActivityFeed("en", false));
    act(() => off.result.current.addActivity({ title: "Quiet", taskId: "q" }));
    expect(off.result.current.activities).toHaveLength(1);
    expect(off.result.current.ribbon).toBeNull();
    expect(off.result.current.highlighted).toEqual([]);
  });
});
