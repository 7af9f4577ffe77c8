import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { BackendApi } from "../lib/backendApi";
import { logicalDate } from "../lib/dates";
import type { ReminderPopupAction, Task } from "../records";
import { testSnapshot } from "../testing/snapshots";
import { useReminders, type ReminderDeps } from "./useReminders";

afterEach(() => vi.useRealTimers());

function setup() {
  const task = { id: "t1", title: "Write report", status: "pending" } as Task;
  // Today, so that the plan tick sees no new day and reloads nothing of its own.
  const snapshot = testSnapshot({ todayTasks: [task], logicalToday: logicalDate(new Date(), 4) }, { language: "en" });
  const deps: ReminderDeps = {
    api: BackendApi,
    snapshot,
    snapshotRef: { current: snapshot },
    locale: "en",
    presentationDnd: false,
    reload: vi.fn(async () => undefined),
    showError: vi.fn(),
    onToggleFocus: vi.fn(async () => undefined),
    onDeferToNextHour: vi.fn(async () => undefined),
  };
  const hook = renderHook(() => useReminders(deps));
  return { deps, hook };
}

const action = (over: Partial<ReminderPopupAction>): ReminderPopupAction => ({
  action: "dismiss",
  kind: "task",
  id: "alert",
  taskId: "t1",
  isPreview: false,
  ...over,
});

describe("the reminder popup's actions", () => {
  it.each([
    ["dismiss", false],
    ["focus_task", true],
    ["defer_1h", true],
  ])("a task card's %s clears the alert (reloading: %s)", async (name, reloads) => {
    const { deps, hook } = setup();
    await act(() => hook.result.current.onPreviewTaskAlert());
    expect(hook.result.current.activeTaskAlert).toMatchObject({ taskId: "t1", title: "Write report", isPreview: true });
    act(() => hook.result.current.onReminderPopupAction(action({ action: name })));
    expect(hook.result.current.activeTaskAlert).toBeNull();
    expect(deps.reload).toHaveBeenCalledTimes(reloads ? 1 : 0);
  });

  it("a periodic card's action clears the active reminder; a preview's action changes nothing", async () => {
    const { hook } = setup();
    await act(() => hook.result.current.onPreviewPeriodic());
    expect(hook.result.current.activePeriodic?.id).toBe("rest-default");
    act(() =>
      hook.result.current.onReminderPopupAction(action({ kind: "periodic", id: "rest-default", isPreview: true })),
    );
    expect(hook.result.current.activePeriodic).not.toBeNull();
    act(() =>
      hook.result.current.onReminderPopupAction(action({ kind: "periodic", id: "rest-default", action: "snooze_10m" })),
    );
    expect(hook.result.current.activePeriodic).toBeNull();
  });
});

describe("alert handlers", () => {
  it("clear the alert before focusing or deferring its task", async () => {
    const { deps, hook } = setup();
    await act(() => hook.result.current.onPreviewTaskAlert());
    await act(() => hook.result.current.onFocusAlertTask("t1"));
    expect(hook.result.current.activeTaskAlert).toBeNull();
    expect(deps.onToggleFocus).toHaveBeenCalledWith("t1");
    await act(() => hook.result.current.onPreviewTaskAlert());
    await act(() => hook.result.current.onDeferAlertTask("t1"));
    expect(hook.result.current.activeTaskAlert).toBeNull();
    expect(deps.onDeferToNextHour).toHaveBeenCalledWith("t1");
  });

  it("a preview banner goes after 6 s", async () => {
    vi.useFakeTimers();
    const { hook } = setup();
    await act(() => hook.result.current.onPreviewPeriodic());
    act(() => vi.advanceTimersByTime(5999));
    expect(hook.result.current.activePeriodic).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(hook.result.current.activePeriodic).toBeNull();
  });
});
