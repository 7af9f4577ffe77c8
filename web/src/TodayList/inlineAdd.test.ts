import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CreateTaskInput, Task } from "../records";
import { BackendApi, type BackendApiClient } from "../lib/backendApi";
import { testTask } from "../testing/tasks";
import { useInlineAdd } from "./useInlineAdd";

// Friday 7 March 2025, 10:00 in Berlin (the tests' zone).
const TODAY = "2025-03-07";

function setup() {
  const created: CreateTaskInput[] = [];
  const api = {
    ...BackendApi,
    createTask: vi.fn(async (input: CreateTaskInput) => {
      created.push(input);
      return testTask("new", { scheduledDate: input.scheduledDate }) as Task;
    }),
  } as unknown as BackendApiClient;
  const deps = {
    api,
    logicalToday: TODAY,
    rolloverHour: 4,
    locale: "en",
    onRefresh: vi.fn(() => Promise.resolve()),
    showError: vi.fn(),
    rememberOtherDay: vi.fn(),
  };
  const hook = renderHook(() => useInlineAdd(deps));
  return { hook, created, deps };
}

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  vi.setSystemTime(new Date("2025-03-07T09:00:00.000Z"));
});
afterEach(() => vi.useRealTimers());

describe("inline add chips", () => {
  it("rewrites a typed priority with the chip, or takes the chip as an override", () => {
    const { hook } = setup();
    act(() => hook.result.current.setText("P1 Write the brief"));
    act(() => hook.result.current.choosePriority("P0"));
    expect(hook.result.current.text).toBe("P0 Write the brief");
    expect(hook.result.current.effectivePriority).toBe("P0");

    act(() => hook.result.current.setText("Write the brief"));
    act(() => hook.result.current.choosePriority("P3"));
    expect(hook.result.current.text).toBe("Write the brief");
    expect(hook.result.current.effectivePriority).toBe("P3");
    // Typing a priority drops the override in favour of the text.
    act(() => hook.result.current.setText("Write the brief P1"));
    expect(hook.result.current.effectivePriority).toBe("P1");
  });

  it("replaces a typed clock range with a due time of 18:00 today, and back", () => {
    const { hook } = setup();
    act(() => hook.result.current.setText("Sync 14:00-15:00"));
    act(() => hook.result.current.toggleDuePreset());
    expect(hook.result.current.text).toBe("Sync");
    expect(hook.result.current.picked).toMatchObject({ dueTime: "18:00", dueDate: TODAY });
    expect(hook.result.current.dueChipOn).toBe(true);
    act(() => hook.result.current.toggleDuePreset());
    expect(hook.result.current.picked.dueTime).toBe("");
    expect(hook.result.current.dueChipOn).toBe(false);
  });

  it("cycles the repeat chip from the text's own kind and back to it", () => {
    const { hook } = setup();
    act(() => hook.result.current.setText("daily Stretch"));
    expect(hook.result.current.effectiveRecurrence).toBe("daily");
    const seen: Array<string | null> = [];
    for (let i = 0; i < 3; i += 1) {
      act(() => hook.result.current.cycleRepeat());
      seen.push(hook.result.current.effectiveRecurrence);
    }
    expect(seen).toEqual(["weekdays", "weekly", "daily"]);
  });

  it("gives a chosen repeat a 09:30 start when nothing else is timed", () => {
    const { hook } = setup();
    act(() => hook.result.current.setText("Stretch"));
    act(() => hook.result.current.cycleRepeat());
    expect(hook.result.current.picked).toMatchObject({ startTime: "09:30", startDate: TODAY });
  });

  it("creates with the picked due time and the effective fields, then resets", async () => {
    const { hook, created, deps } = setup();
    act(() => hook.result.current.setText("Ship it 30m"));
    act(() => hook.result.current.toggleDuePreset());
    act(() => hook.result.current.choosePriority("P1"));
    await act(() => hook.result.current.submit());
    expect(created).toEqual([
      {
        title: "Ship it",
        priority: "P1",
        estimatedMin: 30,
        startAt: null,
        dueAt: "2025-03-07T17:00:00.000Z",
        scheduledDate: TODAY,
        recurrence: null,
      },
    ]);
    expect(hook.result.current.text).toBe("");
    expect(hook.result.current.picked.dueTime).toBe("");
    expect(deps.onRefresh).toHaveBeenCalled();
    expect(deps.rememberOtherDay).not.toHaveBeenCalled();
  });

  it("remembers a task created for another day", async () => {
    const { hook, created, deps } = setup();
    act(() => hook.result.current.setText("tomorrow Plan trip"));
    await act(() => hook.result.current.submit());
    expect(created[0].scheduledDate).toBe("2025-03-08");
    expect(deps.rememberOtherDay).toHaveBeenCalledTimes(1);
  });
});
