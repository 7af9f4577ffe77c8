import { describe, expect, it, vi } from "vitest";
import { storedAlertKeys } from "../reminders";
import { testSnapshot } from "../testing/snapshots";
import { testTask } from "../testing/tasks";
import { runPlanTick, type PlanTickDeps } from "./usePlanTick";

describe("plan tick with the reminder engine", () => {
  it("raises a task alert once and starts counting the periodic rules on the first tick", () => {
    const now = new Date(2025, 2, 7, 10, 0, 0); // a Friday
    const deps: PlanTickDeps = {
      snapshot: testSnapshot({
        logicalToday: "2025-03-07",
        todayTasks: [
          testTask("t1", { title: "Ship", priority: "P0", dueAt: new Date(2025, 2, 7, 10, 5).toISOString() }),
        ],
      }),
      locale: "zh-CN",
      activePeriodic: null,
      presentationDnd: false,
      raisedAlertKeys: storedAlertKeys(undefined),
      periodicStates: new Map(),
      reload: vi.fn(async () => undefined),
      setActiveTaskAlert: vi.fn(),
      setActivePeriodic: vi.fn(),
    };
    runPlanTick(deps, now);
    expect(deps.setActiveTaskAlert).toHaveBeenCalledExactlyOnceWith({
      id: `t1:${Math.floor(now.getTime() / 60_000)}`,
      taskId: "t1",
      title: "「Ship」将在 5 分钟后到期",
      subtitle: "青屿待办 紧急提醒",
      isPreview: false,
    });
    expect(deps.periodicStates.get("rest-default")).toEqual({ lastResetAt: now.getTime(), snoozedUntil: null });

    runPlanTick(deps, new Date(now.getTime() + 30_000));
    expect(deps.setActiveTaskAlert).toHaveBeenCalledTimes(1);
    runPlanTick(deps, new Date(2025, 2, 7, 11, 0, 0));
    expect(deps.setActivePeriodic).toHaveBeenCalledWith(expect.objectContaining({ id: "rest-default" }));
  });

  it("does not raise an alert again after a restart on the same logical day, and forgets the keys on the next", () => {
    window.localStorage.clear();
    const due = new Date(2025, 2, 7, 15, 0);
    const snapshot = (logicalToday: string) =>
      testSnapshot({
        logicalToday,
        todayTasks: [testTask("t1", { title: "Ship", dueAt: due.toISOString() })],
      });
    // A page as it starts: its keys come from the pages' shared storage.
    const page = (logicalToday: string): PlanTickDeps => ({
      snapshot: snapshot(logicalToday),
      locale: "en",
      activePeriodic: null,
      presentationDnd: false,
      raisedAlertKeys: storedAlertKeys(window.localStorage),
      periodicStates: new Map(),
      reload: vi.fn(async () => undefined),
      setActiveTaskAlert: vi.fn(),
      setActivePeriodic: vi.fn(),
    });
    const first = page("2025-03-07");
    runPlanTick(first, new Date(2025, 2, 7, 15, 1));
    expect(first.setActiveTaskAlert).toHaveBeenCalledTimes(1);

    const restarted = page("2025-03-07");
    runPlanTick(restarted, new Date(2025, 2, 7, 15, 5));
    expect(restarted.setActiveTaskAlert).not.toHaveBeenCalled();

    // The stored keys belong to their day: another day starts with none.
    const store = storedAlertKeys(window.localStorage);
    expect(store.forDay("2025-03-07").size).toBe(1);
    expect(store.forDay("2025-03-08").size).toBe(0);
    window.localStorage.setItem("orvane_alert_keys_v1", "{not json");
    expect(storedAlertKeys(window.localStorage).forDay("2025-03-07").size).toBe(0);
  });
});
