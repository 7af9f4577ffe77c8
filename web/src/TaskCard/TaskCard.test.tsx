import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Subtask, Task } from "../records";
import { testTask } from "../testing/tasks";
import { emptyEditDraft } from "./taskCardLogic";
import { TaskCard, type TaskCardProps } from "./TaskCard";

function steps(taskId: string, done: boolean[]): Subtask[] {
  return done.map((completed, i) => ({
    id: `${taskId}-s${i}`,
    taskId,
    title: `Step ${i + 1}`,
    completed,
    sortOrder: i,
    createdAt: "",
  }));
}

function renderCard(task: Task, over: Partial<TaskCardProps> = {}) {
  const props: TaskCardProps = {
    task,
    locale: "en",
    logicalToday: "2025-03-07",
    sortMode: "smart",
    isEditing: false,
    editDraft: emptyEditDraft(),
    isSubtasksExpanded: false,
    subtaskDraft: "",
    copied: false,
    onDragStart: vi.fn(),
    onDrop: vi.fn(),
    onToggleComplete: vi.fn(),
    onToggleFocus: vi.fn(),
    onAddToFocusQueue: vi.fn(),
    onDefer1h: vi.fn(),
    onMoveTomorrow: vi.fn(),
    onCopyTask: vi.fn(),
    onOpenEditor: vi.fn(),
    onChangeEditDraft: vi.fn(),
    onCancelEdit: vi.fn(),
    onSaveEdit: vi.fn(),
    onToggleSubtaskDrawer: vi.fn(),
    onToggleSubtask: vi.fn(),
    onReorderSubtasks: vi.fn(),
    onDeleteSubtask: vi.fn(),
    onChangeSubtaskDraft: vi.fn(),
    onAddSubtask: vi.fn(),
    onSoftDelete: vi.fn(),
    onRenameTitle: vi.fn(),
    ...over,
  };
  const view = render(<TaskCard {...props} />);
  return { props, view };
}

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("completion sequence", () => {
  it("flashes at once, collapses at 220 ms and completes at 380 ms, once", () => {
    vi.useFakeTimers();
    const task = testTask("t1");
    const { props, view } = renderCard(task);
    const check = screen.getByLabelText("Complete task");
    fireEvent.click(check);
    const card = screen.getByTestId("task-card");
    const wrap = view.container.querySelector(".ov-card-collapse-wrap") as HTMLElement;
    expect(card.className).toContain("ov-complete-flash");
    expect(wrap.dataset.collapsing).toBe("false");

    fireEvent.click(check);
    act(() => vi.advanceTimersByTime(219));
    expect(wrap.dataset.collapsing).toBe("false");
    act(() => vi.advanceTimersByTime(1));
    expect(wrap.dataset.collapsing).toBe("true");
    act(() => vi.advanceTimersByTime(159));
    expect(props.onToggleComplete).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(props.onToggleComplete).toHaveBeenCalledTimes(1);
    expect(props.onToggleComplete).toHaveBeenCalledWith(task);
  });

  it("calls nothing when the card goes away first", () => {
    vi.useFakeTimers();
    const { props, view } = renderCard(testTask("t1"));
    fireEvent.click(screen.getByLabelText("Complete task"));
    view.unmount();
    act(() => vi.advanceTimersByTime(1000));
    expect(props.onToggleComplete).not.toHaveBeenCalled();
  });
});

describe("step drawer", () => {
  it("offers to complete the task once its only step is lit, with the all-lit message", () => {
    vi.useFakeTimers();
    const task = testTask("t1", { subtasks: steps("t1", [false]) });
    const { props, view } = renderCard(task, { isSubtasksExpanded: true });
    fireEvent.click(screen.getByLabelText("Complete this step"));
    expect(props.onToggleSubtask).toHaveBeenCalledWith("t1-s0");
    expect(screen.getByRole("status").textContent).toContain("All steps lit up 🎉");
    act(() => vi.advanceTimersByTime(2400));
    expect(screen.queryByRole("status")).toBeNull();

    view.rerender(<TaskCard {...props} task={{ ...task, subtasks: steps("t1", [true]) }} />);
    expect(screen.getByTestId("steps-done-box").textContent).toContain("All steps done · Complete task?");
    // A single step cannot be moved.
    expect(screen.queryByTitle("Drag to reorder step")).toBeNull();
    expect(screen.queryByLabelText("Move up")).toBeNull();
  });

  it("moves steps up and down, without up on the first row or down on the last", () => {
    const task = testTask("t1", { subtasks: steps("t1", [false, true, false]) });
    const { props } = renderCard(task, { isSubtasksExpanded: true });
    expect(screen.getAllByLabelText("Move up")).toHaveLength(2);
    expect(screen.getAllByLabelText("Move down")).toHaveLength(2);
    fireEvent.click(screen.getAllByLabelText("Move down")[0]);
    expect(props.onReorderSubtasks).toHaveBeenCalledWith("t1", ["t1-s1", "t1-s0", "t1-s2"]);
    // Un-checking a done step only flips it.
    fireEvent.click(screen.getByLabelText("Mark step incomplete"));
    expect(props.onToggleSubtask).toHaveBeenCalledWith("t1-s1");
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("has no order controls without the reorder callback", () => {
    renderCard(testTask("t1", { subtasks: steps("t1", [false, false]) }), {
      isSubtasksExpanded: true,
      onReorderSubtasks: undefined,
    });
    expect(screen.queryByLabelText("Move down")).toBeNull();
  });

  it("closes an empty drawer on Escape and adds a typed step on Enter", () => {
    const { props, view } = renderCard(testTask("t1"), { isSubtasksExpanded: true });
    const input = screen.getByLabelText("Add subtask, Enter...");
    fireEvent.keyDown(input, { key: "Escape" });
    expect(props.onToggleSubtaskDrawer).toHaveBeenCalledWith("t1");
    view.rerender(<TaskCard {...props} subtaskDraft="Draft" />);
    fireEvent.keyDown(screen.getByLabelText("Add subtask, Enter..."), { key: "Enter" });
    expect(props.onAddSubtask).toHaveBeenCalledWith("t1");
  });
});

describe("card gestures", () => {
  it("opens the editor on a double-click of the card but not of its buttons or inputs", () => {
    const { props } = renderCard(testTask("t1", { title: "Plan" }));
    fireEvent.doubleClick(screen.getByLabelText("Start focus"));
    expect(props.onOpenEditor).not.toHaveBeenCalled();
    fireEvent.doubleClick(screen.getByText("Plan"));
    expect(props.onOpenEditor).toHaveBeenCalledTimes(1);
  });

  it("renames through the context menu, and makes no call for the same title or blanks", async () => {
    const { props } = renderCard(testTask("t1", { title: "Plan" }));
    const rename = async (text: string) => {
      fireEvent.contextMenu(screen.getByTestId("task-card"));
      fireEvent.click(screen.getByRole("menuitem", { name: "Rename" }));
      const input = screen.getByLabelText("Rename");
      fireEvent.change(input, { target: { value: text } });
      fireEvent.keyDown(input, { key: "Enter" });
      await act(async () => {});
    };
    await rename("  Plan ");
    await rename("   ");
    expect(props.onRenameTitle).not.toHaveBeenCalled();
    await rename("  Plan the week ");
    expect(props.onRenameTitle).toHaveBeenCalledWith("t1", "Plan the week");
    expect(screen.queryByLabelText("Rename")).toBeNull();
  });

  it("keeps the typed text in the field when the rename fails", async () => {
    renderCard(testTask("t1", { title: "Plan" }), { onRenameTitle: () => Promise.reject("update task: disk full") });
    fireEvent.contextMenu(screen.getByTestId("task-card"));
    fireEvent.click(screen.getByRole("menuitem", { name: "Rename" }));
    fireEvent.change(screen.getByLabelText("Rename"), { target: { value: "Plan B" } });
    fireEvent.keyDown(screen.getByLabelText("Rename"), { key: "Enter" });
    await act(async () => {});
    expect((screen.getByLabelText("Rename") as HTMLInputElement).value).toBe("Plan B");
  });

  it("opens and closes the context menu, and each entry closes it before it acts", () => {
    const { props } = renderCard(testTask("t1"));
    const card = screen.getByTestId("task-card");
    fireEvent.contextMenu(card);
    expect(screen.getAllByRole("menuitem").map((item) => item.textContent)).toEqual([
      "Focus",
      "Break into steps",
      "Rename",
      "Tomorrow",
      "Copy",
      "Delete",
    ]);
    fireEvent.contextMenu(card);
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.contextMenu(card);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.contextMenu(card);
    fireEvent.click(screen.getByRole("menuitem", { name: "Tomorrow" }));
    expect(props.onMoveTomorrow).toHaveBeenCalledWith("t1");
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.contextMenu(card);
    fireEvent.click(screen.getByRole("menuitem", { name: "Break into steps" }));
    expect(props.onToggleSubtaskDrawer).toHaveBeenCalledWith("t1");
  });

  it("puts the cursor into the new-step field on 'Break into steps'", () => {
    vi.useFakeTimers();
    const { props, view } = renderCard(testTask("t1"));
    fireEvent.contextMenu(screen.getByTestId("task-card"));
    fireEvent.click(screen.getByRole("menuitem", { name: "Break into steps" }));
    expect(props.onToggleSubtaskDrawer).toHaveBeenCalledWith("t1");
    // The panel opens the drawer; the field takes the cursor once it is drawn.
    view.rerender(<TaskCard {...props} isSubtasksExpanded />);
    act(() => vi.advanceTimersByTime(60));
    expect(document.activeElement).toBe(screen.getByLabelText("Add subtask, Enter..."));

    (document.activeElement as HTMLElement).blur();
    fireEvent.contextMenu(screen.getByTestId("task-card"));
    fireEvent.click(screen.getByRole("menuitem", { name: "Break into steps" }));
    expect(document.activeElement).toBe(screen.getByLabelText("Add subtask, Enter..."));
  });

  it("shows notes that are one address as a link and other notes as text", () => {
    const { view } = renderCard(testTask("t1", { notes: "  https://example.com/doc  " }));
    expect(screen.getByRole("link").textContent).toBe("https://example.com/doc");
    view.unmount();
    renderCard(testTask("t2", { notes: "read https://example.com/doc" }));
    expect(screen.queryByRole("link")).toBeNull();
    expect(screen.getByText("read https://example.com/doc")).toBeTruthy();
  });

  it("shows a grip only in manual order", () => {
    const { view } = renderCard(testTask("t1"));
    expect(screen.queryByTestId("card-grip")).toBeNull();
    view.unmount();
    renderCard(testTask("t1"), { sortMode: "manual" });
    expect(screen.getByTestId("card-grip")).toBeTruthy();
  });
});
