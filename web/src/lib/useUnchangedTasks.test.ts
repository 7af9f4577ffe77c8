import { renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { testTask } from "../testing/tasks";
import { useUnchangedTasks } from "./useUnchangedTasks";

describe("useUnchangedTasks", () => {
  it("keeps the first list through a reload of equal tasks and takes a list with any shown change", () => {
    const first = [testTask("a"), testTask("b")];
    const { result, rerender } = renderHook(({ tasks }) => useUnchangedTasks(tasks), {
      initialProps: { tasks: first },
    });
    rerender({ tasks: first.map((t) => ({ ...t })) });
    expect(result.current).toBe(first);
    const changes = [
      { ...first[0], status: "completed" },
      { ...first[0], actualSec: 60 },
      { ...first[0], subtasks: [{ id: "s", taskId: "a", title: "s", completed: true, sortOrder: 0, createdAt: "" }] },
    ];
    for (const changed of changes) {
      const next = [changed, first[1]];
      rerender({ tasks: next });
      expect(result.current).toBe(next);
    }
  });
});
