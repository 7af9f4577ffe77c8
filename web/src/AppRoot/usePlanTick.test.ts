import { describe, expect, it, vi } from "vitest";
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
      raisedAlertKeys: new Set(),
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
});
