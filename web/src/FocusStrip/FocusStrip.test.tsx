import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import type { Subtask, Task } from "../records";
import { testTask } from "../testing/tasks";
import { FocusStrip, type FocusStripProps } from "./FocusStrip";

const running = (id: string, over: Partial<Task> = {}) =>
  testTask(id, { isFocused: true, focusStartedAt: "2025-03-07T09:00:00.000Z", ...over });
const paused = (id: string, over: Partial<Task> = {}) => testTask(id, { isFocused: true, ...over });
const steps = (taskId: string, done: boolean[]): Subtask[] =>
  done.map((completed, i) => ({
    id: `${taskId}-s${i}`,
    taskId,
    title: `Step ${i + 1}`,
    completed,
    sortOrder: i,
    createdAt: "2025-03-07T08:00:00.000Z",
  }));

function renderStrip(over: Partial<FocusStripProps> = {}) {
  const props: FocusStripProps = {
    focusedTasks: [running("a", { title: "Write the report" })],
    locale: "en",
    collapsed: false,
    onToggleCollapse: vi.fn(),
    onToggleFocus: vi.fn(),
    onToggleComplete: vi.fn(),
    onStopFocus: vi.fn(),
    onSetFocusState: vi.fn(),
    onJumpToSource: vi.fn(),
    onToggleSubtask: vi.fn(),
    onAddSubtask: vi.fn(),
    ...over,
  };
  const view = render(<FocusStrip {...props} />);
  return { ...view, props };
}

const rowOf = (id: string) => screen.getAllByTestId("focus-row").find((r) => r.textContent?.includes(id))!;

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("header", () => {
  it("draws nothing without focused tasks", () => {
    const { container } = renderStrip({ focusedTasks: [] });
    expect(container.innerHTML).toBe("");
  });

  it("counts whatever it is given and folds through the panel's callback", () => {
    const tasks = [paused("p1"), running("r1", { title: "Running one" }), paused("p2"), paused("p3")];
    const { props, rerender } = renderStrip({ focusedTasks: tasks, collapsed: true });
    const header = screen.getByRole("button", { expanded: false });
    expect(header.textContent).toBe("Parallel Focus (4/4) · Running one");
    expect(header.title).toBe("Expand parallel focus list");
    expect(screen.queryAllByTestId("focus-row")).toHaveLength(0);
    fireEvent.click(header);
    expect(props.onToggleCollapse).toHaveBeenCalledTimes(1);

    rerender(<FocusStrip {...props} collapsed={false} />);
    expect(screen.getByRole("button", { expanded: true }).title).toBe("Collapse parallel focus list");
    expect(screen.getAllByTestId("focus-row")).toHaveLength(4);
  });

  it("names the first task when none runs, in Chinese too", () => {
    renderStrip({ focusedTasks: [paused("x", { title: "第一项" }), paused("y")], collapsed: true, locale: "zh-CN" });
    expect(screen.getByRole("button", { expanded: false }).textContent).toBe("并行专注中（2/4） · 第一项");
  });
});

describe("row title clicks", () => {
  it("a single click makes a paused task the primary focus after 190 ms", () => {
    const { props } = renderStrip({ focusedTasks: [paused("p", { title: "Paused task" })] });
    fireEvent.click(screen.getByText("Paused task"));
    act(() => vi.advanceTimersByTime(189));
    expect(props.onToggleFocus).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(1));
    expect(props.onToggleFocus).toHaveBeenCalledWith("p");
  });

  it("leaves a running task alone and a double click only unfolds", () => {
    const { props } = renderStrip({ focusedTasks: [running("r", { title: "Busy", subtasks: steps("r", [false]) })] });
    fireEvent.click(screen.getByText("Busy"));
    act(() => vi.advanceTimersByTime(500));
    expect(props.onToggleFocus).not.toHaveBeenCalled();

    const title = screen.getByText("Busy");
    fireEvent.click(title);
    fireEvent.click(title);
    fireEvent.doubleClick(title);
    act(() => vi.advanceTimersByTime(500));
    expect(props.onToggleFocus).not.toHaveBeenCalled();
    expect(rowOf("Busy").dataset.expanded).toBe("true");
  });

  it("a double click on a paused row cancels its pending single click", () => {
    const { props } = renderStrip({ focusedTasks: [paused("p", { title: "Paused" })] });
    const title = screen.getByText("Paused");
    fireEvent.click(title);
    fireEvent.click(title);
    fireEvent.doubleClick(title);
    act(() => vi.advanceTimersByTime(500));
    expect(props.onToggleFocus).not.toHaveBeenCalled();
    expect(title.closest("[title]")?.getAttribute("title")).toBe(
      "Paused\nClick to make primary focus · Double-click to expand title & steps",
    );
  });
});

describe("state badge and source jump", () => {
  it.each([
    ["needs_attention", null, "Review", "focusing"],
    ["waiting", "Codex", "Waiting · Codex", "needs_attention"],
    ["waiting", null, "Waiting", "needs_attention"],
    ["focusing", null, "Active", "waiting"],
  ])("a %s task labelled %s sends %s", (focusState, sourceApp, label, next) => {
    const { props } = renderStrip({
      focusedTasks: [running("t", { focusState, sourceApp })],
      showFocusStateBadges: true,
    });
    fireEvent.click(screen.getByText(label));
    expect(props.onSetFocusState).toHaveBeenCalledWith("t", next);
  });

  it("shows the Chinese labels and the paused state", () => {
    renderStrip({
      locale: "zh-CN",
      showFocusStateBadges: true,
      focusedTasks: [
        paused("p", { title: "甲" }),
        running("w", { title: "乙", focusState: "waiting", sourceApp: "Cursor" }),
      ],
    });
    expect(within(rowOf("甲")).getByText("已暂停")).toBeTruthy();
    expect(within(rowOf("乙")).getByText("AI 处理中")).toBeTruthy();
  });

  it("shows the badge only with focus metadata unless forced, and the jump only with a source", () => {
    renderStrip({
      focusedTasks: [
        running("plain", { title: "Plain" }),
        running("cwd", { title: "Only cwd", sourceCwd: "/work/repo" }),
        running("pid", { title: "Only pid", sourcePid: 4242 }),
        running("app", { title: "From app", sourceApp: "Claude Code" }),
      ],
    });
    expect(within(rowOf("Plain")).queryByText("Active")).toBeNull();
    expect(within(rowOf("Plain")).queryByTitle(/^Switch to/)).toBeNull();
    expect(within(rowOf("Only cwd")).getByText("Active")).toBeTruthy();
    expect(within(rowOf("Only cwd")).queryByTitle(/^Switch to/)).toBeNull();
    expect(within(rowOf("Only pid")).getByTitle("Switch to source window")).toBeTruthy();
    fireEvent.click(within(rowOf("From app")).getByTitle("Switch to Claude Code"));
  });

  it("sends the jump, pause, resume, stop and complete actions with the row's task", () => {
    const r = running("r", { title: "R", sourceApp: "Codex" });
    const p = paused("p", { title: "P" });
    const { props } = renderStrip({ focusedTasks: [r, p] });
    fireEvent.click(within(rowOf("R")).getByTitle("Switch to Codex"));
    expect(props.onJumpToSource).toHaveBeenCalledWith("r");
    fireEvent.click(within(rowOf("R")).getByTitle("Pause"));
    fireEvent.click(within(rowOf("P")).getByTitle("Resume"));
    expect(props.onToggleFocus).toHaveBeenNthCalledWith(1, "r");
    expect(props.onToggleFocus).toHaveBeenNthCalledWith(2, "p");
    fireEvent.click(within(rowOf("P")).getByTitle("Return to Next queue"));
    expect(props.onStopFocus).toHaveBeenCalledWith("p");
    fireEvent.click(within(rowOf("R")).getByTitle("Done"));
    expect(props.onToggleComplete).toHaveBeenCalledWith(r);
  });
});

describe("steps", () => {
  it("offers the first open step of a running, folded row and pops its box", () => {
    const task = running("r", { title: "R", subtasks: steps("r", [true, false, false]) });
    const { props } = renderStrip({ focusedTasks: [task, paused("p", { title: "P", subtasks: steps("p", [false]) })] });
    expect(within(rowOf("P")).queryByText("Next:")).toBeNull();
    const box = within(rowOf("R")).getByTitle("Complete next step");
    expect(within(rowOf("R")).getByTitle("Click to view all steps").textContent).toBe("Next: Step 2");
    fireEvent.click(box);
    expect(props.onToggleSubtask).toHaveBeenCalledWith("r-s1");
    expect(box.className).toContain("ov-check-pop");
    act(() => vi.advanceTimersByTime(400));
    expect(box.className).not.toContain("ov-check-pop");
    expect(within(rowOf("R")).getByText("1/3")).toBeTruthy();
  });

  it("unfolds to every step; open ones wash and toggle, done ones only toggle", () => {
    const { props } = renderStrip({
      focusedTasks: [running("r", { title: "R", subtasks: steps("r", [true, false]) })],
    });
    fireEvent.click(screen.getByTitle("Click to view all steps"));
    const [doneStep, openStep] = within(rowOf("R")).getAllByRole("button", { name: /Step/ });
    expect(doneStep.dataset.completed).toBe("true");
    fireEvent.click(openStep);
    expect(openStep.className).toContain("ov-subtask-done-wash");
    act(() => vi.advanceTimersByTime(480));
    expect(openStep.className).not.toContain("ov-subtask-done-wash");
    fireEvent.click(doneStep);
    expect(doneStep.className).not.toContain("ov-subtask-done-wash");
    expect(props.onToggleSubtask).toHaveBeenNthCalledWith(1, "r-s1");
    expect(props.onToggleSubtask).toHaveBeenNthCalledWith(2, "r-s0");
    // The count folds the row again.
    fireEvent.click(within(rowOf("R")).getByTitle("Toggle subtasks"));
    expect(rowOf("R").dataset.expanded).toBe("false");
  });

  it("adds a trimmed step on Enter, never an empty one or one an input method is confirming", () => {
    const { props } = renderStrip({ focusedTasks: [running("r", { title: "R", subtasks: steps("r", [false]) })] });
    fireEvent.click(within(rowOf("R")).getByTitle("Toggle subtasks"));
    const field = screen.getByPlaceholderText("Add step...") as HTMLInputElement;

    fireEvent.change(field, { target: { value: "   " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(props.onAddSubtask).not.toHaveBeenCalled();

    fireEvent.change(field, { target: { value: "写测试" } });
    fireEvent.compositionStart(field);
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.compositionEnd(field);
    fireEvent.keyDown(field, { key: "Enter", keyCode: 229 });
    expect(props.onAddSubtask).not.toHaveBeenCalled();
    act(() => vi.advanceTimersByTime(50));

    fireEvent.change(field, { target: { value: "  Write the tests  " } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(props.onAddSubtask).toHaveBeenCalledWith("r", "Write the tests");
    expect(field.value).toBe("");
  });
});

it("renders task texts from outside as text, never as markup", () => {
  const hostile = '<img src=x onerror="window.__pwned=1"><b>bold</b>';
  const { container } = renderStrip({
    focusedTasks: [running("r", { title: hostile, attentionMessage: "<i>hi</i>", sourceApp: "<script>x</script>" })],
    showFocusStateBadges: true,
    collapsed: false,
  });
  expect(container.querySelector("img, b, i, script")).toBeNull();
  expect(screen.getByText(hostile)).toBeTruthy();
  expect(screen.getByText("· <i>hi</i>")).toBeTruthy();
  expect(screen.getByTitle("Switch to <script>x</script>")).toBeTruthy();
});
