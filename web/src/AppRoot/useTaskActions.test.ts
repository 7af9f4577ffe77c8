import { act, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { BackendApiClient } from "../lib/backendApi";
import { BackendApi } from "../lib/backendApi";
import type { Snapshot } from "../records";
import { testSnapshot } from "../testing/snapshots";
import { useTaskActions, type TaskActionDeps } from "./useTaskActions";
import type { SnapshotLoader } from "./useSnapshotLoader";

afterEach(() => vi.useRealTimers());

function setup(api: Partial<BackendApiClient>) {
  const snapshot = testSnapshot();
  const ref = { current: snapshot as Snapshot | null };
  const loader: SnapshotLoader = {
    snapshot,
    snapshotRef: ref,
    setSnapshot: (next) => (ref.current = next),
    loadError: null,
    reload: vi.fn(async () => undefined),
    retry: () => {},
  };
  const deps: TaskActionDeps = {
    api: { ...BackendApi, ...api },
    loader,
    locale: "en",
    showError: vi.fn(),
    showUndo: vi.fn(),
    rememberDeleted: vi.fn(),
    forgetDeleted: vi.fn(),
    isDndOn: () => false,
  };
  const hook = renderHook(() => useTaskActions(deps));
  return { deps, loader, actions: hook.result.current };
}

describe("estimate changes", () => {
  it("sends one update with the last value 300 ms after the last change", async () => {
    vi.useFakeTimers();
    const updateTask = vi.fn(async () => ({}) as never);
    const { actions, loader } = setup({ updateTask });
    actions.onUpdateEstimate("t1", 15);
    vi.advanceTimersByTime(200);
    actions.onUpdateEstimate("t1", 30);
    vi.advanceTimersByTime(200);
    actions.onUpdateEstimate("t1", 45);
    actions.onUpdateEstimate("t2", 10);
    vi.advanceTimersByTime(299);
    expect(updateTask).not.toHaveBeenCalled();
    await act(async () => vi.advanceTimersByTime(1));
    expect(updateTask.mock.calls).toEqual([[{ id: "t1", estimatedMin: 45 }], [{ id: "t2", estimatedMin: 10 }]]);
    expect(loader.reload).toHaveBeenCalled();
  });

  it("reports a failed update and reloads", async () => {
    vi.useFakeTimers();
    const { actions, deps, loader } = setup({ updateTask: () => Promise.reject("Task not found: t1") });
    actions.onUpdateEstimate("t1", 15);
    await act(async () => vi.advanceTimersByTime(300));
    expect(deps.showError).toHaveBeenCalledWith("Task not found: t1");
    expect(loader.reload).toHaveBeenCalled();
  });
});

describe("focus commands", () => {
  it("stops the evicted task, pauses the others one by one, then toggles the target", async () => {
    const calls: string[] = [];
    const { actions, loader } = setup({
      stopFocus: async (id) => (calls.push(`stop ${id}`), {} as never),
      toggleFocus: async (id) => (calls.push(`toggle ${id}`), {} as never),
    });
    const base = loader.snapshotRef.current!;
    const focused = (id: string, running: boolean, updatedAt: string) => ({
      ...({} as Snapshot["todayTasks"][number]),
      id,
      title: id,
      status: "pending",
      isFocused: true,
      focusStartedAt: running ? "2025-03-07T08:00:00Z" : null,
      updatedAt,
      actualSec: 0,
      subtasks: [],
    });
    loader.setSnapshot({
      ...base,
      todayTasks: [
        focused("a", true, "2025-03-07T07:00:00Z"),
        focused("b", false, "2025-03-07T09:00:00Z"),
        focused("c", false, "2025-03-07T06:00:00Z"),
        focused("d", false, "2025-03-07T08:00:00Z"),
        { ...focused("e", false, "x"), isFocused: false },
      ],
    });
    await act(() => actions.onToggleFocus("e"));
    expect(calls).toEqual(["stop c", "toggle a", "toggle e"]);
  });

  it("puts the snapshot back, reloads and reports when a focus command fails", async () => {
    const { actions, loader, deps } = setup({
      toggleFocus: () => Promise.reject("最多同时专注 4 项任务，请先移出或完成其中一项"),
    });
    const before = loader.snapshotRef.current;
    await act(() => actions.onToggleFocus("missing"));
    expect(loader.snapshotRef.current).toBe(before);
    expect(loader.reload).toHaveBeenCalledTimes(1);
    expect(deps.showError).toHaveBeenCalledWith("最多同时专注 4 项任务，请先移出或完成其中一项");
  });
});

describe("actions that restore without a reload", () => {
  it("a refused focus state puts the snapshot back and reports, without a reload", async () => {
    const { actions, loader, deps } = setup({ setFocusState: () => Promise.reject("Task not found") });
    const base = loader.snapshotRef.current!;
    const task = { id: "a", title: "a", status: "pending", isFocused: true, focusStartedAt: null, subtasks: [] };
    loader.setSnapshot({ ...base, todayTasks: [task as unknown as Snapshot["todayTasks"][number]] });
    const before = loader.snapshotRef.current;
    await act(() => actions.onSetFocusState("a", "needs_attention", "Check the diff"));
    expect(loader.snapshotRef.current).toBe(before);
    expect(loader.reload).not.toHaveBeenCalled();
    expect(deps.showError).toHaveBeenCalledWith("Task not found");
  });
});

describe("quick create and focus", () => {
  it("pauses today's running timers, then focuses the new task and reloads; a blank line does nothing", async () => {
    const calls: string[] = [];
    const { actions, loader } = setup({
      createTask: async (input) => (calls.push(`create ${input.title}`), { id: "new", title: input.title } as never),
      toggleFocus: async (id) => (calls.push(`toggle ${id}`), {} as never),
    });
    const base = loader.snapshotRef.current!;
    const running = { id: "r", status: "pending", isFocused: true, focusStartedAt: "2025-03-07T08:00:00Z" };
    const paused = { id: "p", status: "pending", isFocused: true, focusStartedAt: null };
    loader.setSnapshot({ ...base, todayTasks: [running, paused] as unknown as Snapshot["todayTasks"] });
    await act(() => actions.onQuickCreateAndFocus("   "));
    expect(calls).toEqual([]);
    await act(() => actions.onQuickCreateAndFocus("Review the patch"));
    expect(calls).toEqual(["create Review the patch", "toggle r", "toggle new"]);
    expect(loader.reload).toHaveBeenCalledTimes(1);
  });
});
