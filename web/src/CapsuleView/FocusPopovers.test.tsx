// The focused pill's popovers: the subtask panel and the quick switch.
import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { testTask } from "../testing/tasks";
import { advance, focused, props, setUpCapsuleTests } from "./capsuleTestKit";
import CapsuleView from "./CapsuleView";

setUpCapsuleTests();

describe("the focused pill's popovers", () => {
  it("opens the subtask panel on a right click, adds a step and offers to finish when all are done", async () => {
    const sub = (id: string, completed: boolean) => ({
      id,
      taskId: "t1",
      title: `Step ${id}`,
      completed,
      sortOrder: 0,
      createdAt: "2025-03-07T08:00:00.000Z",
    });
    const p = props({ focusedTasks: [focused("t1", { title: "Ship", subtasks: [sub("a", true), sub("b", true)] })] });
    render(<CapsuleView {...p} />);
    fireEvent.contextMenu(screen.getByTestId("capsule-focused"));
    const panel = screen.getByTestId("capsule-subtasks");
    expect(panel.textContent).toContain("Subtasks (2/2)");
    const field = screen.getByPlaceholderText("Add subtask, Enter...");
    fireEvent.change(field, { target: { value: " Step c " } });
    fireEvent.submit(field.closest("form")!);
    await advance(0);
    expect(p.onAddSubtask).toHaveBeenCalledWith("t1", "Step c");
    expect((field as HTMLInputElement).value).toBe("");
    fireEvent.click(screen.getByRole("button", { name: "Finish Task" }));
    expect(p.onToggleComplete).toHaveBeenCalledWith("t1");
    expect(screen.getByTestId("capsule-celebration")).toBeTruthy();
  });

  it("toggles the quick switch on a single title click and lists the other tasks", async () => {
    const p = props({
      focusedTasks: [focused("t1", { title: "One" }), focused("t2", { title: "Two" })],
      todayPendingTasks: [focused("t1"), focused("t2"), testTask("p", { title: "Pending", priority: "P0" })],
    });
    render(<CapsuleView {...p} />);
    fireEvent.click(screen.getByTitle("One"), { detail: 1 });
    await advance(210);
    const menu = screen.getByTestId("capsule-switch-menu");
    expect([...menu.querySelectorAll(".ov-capsule-row-title")].map((n) => n.textContent)).toEqual(["Two", "Pending"]);
    fireEvent.click(screen.getByText("Pending"));
    expect(p.onToggleFocus).toHaveBeenCalledWith("p");
    expect(screen.queryByTestId("capsule-switch-menu")).toBeNull();
  });
});
