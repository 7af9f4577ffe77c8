import { act, renderHook } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { Task } from "../records";
import { BackendApi, type BackendApiClient } from "../lib/backendApi";
import { testTask } from "../testing/tasks";
import { useHistoryTasks } from "./useHistoryTasks";

function deferredHistory() {
  const answers: Array<(tasks: Task[]) => void> = [];
  const api = { ...BackendApi, getHistoryTasks: vi.fn(() => new Promise<Task[]>((resolve) => answers.push(resolve))) };
  return { api: api as BackendApiClient, answers };
}

describe("history load", () => {
  it("loads nothing on the today tab and loads on entering the calendar", () => {
    const { api } = deferredHistory();
    const { rerender } = renderHook(({ tab }) => useHistoryTasks(api, tab, [], [], () => {}), {
      initialProps: { tab: "today" },
    });
    expect(api.getHistoryTasks).not.toHaveBeenCalled();
    rerender({ tab: "calendar" });
    expect(api.getHistoryTasks).toHaveBeenCalledWith(30);
  });

  it("drops an answer that arrives after the tab changed or the panel went away", async () => {
    const { api, answers } = deferredHistory();
    const loaded = vi.fn();
    const { result, rerender, unmount } = renderHook(({ tab }) => useHistoryTasks(api, tab, [], [], loaded), {
      initialProps: { tab: "calendar" },
    });
    rerender({ tab: "today" });
    await act(async () => answers[0]([testTask("late")]));
    expect(result.current).toEqual([]);
    expect(loaded).not.toHaveBeenCalled();

    rerender({ tab: "trajectory" });
    await act(async () => answers[1]([testTask("fresh")]));
    expect(result.current.map((t) => t.id)).toEqual(["fresh"]);
    expect(loaded).toHaveBeenCalledTimes(1);

    rerender({ tab: "calendar" });
    unmount();
    await act(async () => answers[2]([testTask("gone")]));
    expect(loaded).toHaveBeenCalledTimes(1);
  });

  it("reloads when today's tasks change, keeping only the newest answer", async () => {
    const { api, answers } = deferredHistory();
    const first = [testTask("a")];
    const { result, rerender } = renderHook(({ today }) => useHistoryTasks(api, "calendar", today, [], () => {}), {
      initialProps: { today: first },
    });
    rerender({ today: [testTask("a"), testTask("b")] });
    expect(api.getHistoryTasks).toHaveBeenCalledTimes(2);
    await act(async () => answers[1]([testTask("new")]));
    await act(async () => answers[0]([testTask("old")]));
    expect(result.current.map((t) => t.id)).toEqual(["new"]);
  });
});
