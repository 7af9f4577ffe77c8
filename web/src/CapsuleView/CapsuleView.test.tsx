import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CapsuleViewProps } from "../AppRoot/viewProps";
import { settingsDefault, type Settings, type Task } from "../records";
import { installFakeShell, type FakeShell } from "../testing/fakeShell";
import { testTask } from "../testing/tasks";
import { CAPSULE_FIRST_HINT_KEY } from "./capsuleModel";
import CapsuleView from "./CapsuleView";

let shell: FakeShell | null = null;

async function advance(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function props(over: Partial<CapsuleViewProps> = {}, settings: Partial<Settings> = {}): CapsuleViewProps {
  const async = () => vi.fn(async () => {});
  return {
    focusedTasks: [],
    todayPendingTasks: [],
    todayCompletedCount: 0,
    todayFocusedSec: 1500,
    settings: { ...settingsDefault(), capsuleDockEdge: "none", ...settings },
    locale: "en",
    activePeriodicReminder: null,
    activeTaskAlert: null,
    latestAiActivity: null,
    onDismissPeriodic: vi.fn(),
    onSnoozePeriodic: vi.fn(),
    onDismissTaskAlert: vi.fn(),
    onFocusAlertTask: async(),
    onDeferAlertTask: async(),
    onExpandPanel: async(),
    onToggleFocus: async(),
    onStopFocus: async(),
    onToggleComplete: async(),
    onUndoComplete: async(),
    onToggleSubtask: async(),
    onAddSubtask: async(),
    onSetFocusState: async(),
    onJumpToSource: async(),
    onQuickCreateAndFocus: async(),
    onUpdateEstimate: vi.fn(),
    ...over,
  };
}

function focused(id: string, over: Partial<Task> = {}): Task {
  return testTask(id, { isFocused: true, ...over });
}

function layoutCalls() {
  return (shell?.calls ?? []).filter((c) => c.cmd === "set_capsule_layout").map((c) => c.args);
}

function collapseCalls() {
  return (shell?.calls ?? []).filter((c) => c.cmd === "set_capsule_collapsed").map((c) => c.args);
}

function nativeShell(over: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  shell = installFakeShell({
    set_capsule_layout: () => "top",
    set_capsule_collapsed: (args) => args.collapsed,
    list_ai_squad_sessions: () => ({ sessions: [], filteredShortChatCount: 0, totalTracked: 0 }),
    ...over,
  });
  return shell;
}

beforeEach(() => {
  vi.useFakeTimers({ shouldAdvanceTime: false });
  localStorage.clear();
  localStorage.setItem(CAPSULE_FIRST_HINT_KEY, "1");
  vi.spyOn(window, "requestAnimationFrame").mockImplementation((cb) => setTimeout(() => cb(0), 0) as unknown as number);
});

afterEach(() => {
  cleanup();
  shell?.remove();
  shell = null;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe("the idle face", () => {
  it.each([
    [1, "en", "1 sprout lit today · Take a breather"],
    [2, "en", "2 sprouts lit today · Take a breather"],
    [3, "zh-CN", "今日已点亮 3 颗嫩芽 · 歇一会儿"],
  ] as const)("counts %d sprouts in %s when all is done", (n, locale, text) => {
    render(<CapsuleView {...props({ todayCompletedCount: n, locale })} />);
    expect(screen.getByTestId("capsule-sprouts").textContent).toBe(text);
  });

  it("offers the next task and starts it with the play button", () => {
    const p = props({
      todayPendingTasks: [testTask("a", { title: "Write", priority: "P2" }), testTask("b", { priority: "P0" })],
    });
    render(<CapsuleView {...p} />);
    // Sorted: the P0 task comes first.
    fireEvent.click(screen.getByRole("button", { name: "Start focus" }));
    expect(p.onToggleFocus).toHaveBeenCalledWith("b");
  });

  it("shows the first-use hint until dismissed, then remembers it", async () => {
    localStorage.removeItem(CAPSULE_FIRST_HINT_KEY);
    render(<CapsuleView {...props()} />);
    expect(screen.getByTestId("capsule-hint").textContent).toContain("Double-click to expand · Drag to edge");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss tip" }));
    expect(screen.queryByTestId("capsule-hint")).toBeNull();
    expect(localStorage.getItem(CAPSULE_FIRST_HINT_KEY)).toBe("1");
  });

  it("dismisses the hint by itself after 5.2 s", async () => {
    localStorage.removeItem(CAPSULE_FIRST_HINT_KEY);
    render(<CapsuleView {...props()} />);
    await advance(5100);
    expect(screen.queryByTestId("capsule-hint")).not.toBeNull();
    await advance(200);
    expect(screen.queryByTestId("capsule-hint")).toBeNull();
  });

  it("opens the pick list on a single click after 210 ms, and the panel on a double click", async () => {
    const p = props({ todayPendingTasks: [testTask("a", { title: "Write" })] });
    render(<CapsuleView {...p} />);
    const title = screen.getByTitle("Write");
    fireEvent.click(title, { detail: 1 });
    await advance(200);
    expect(screen.queryByTestId("capsule-pick")).toBeNull();
    await advance(20);
    expect(screen.getByTestId("capsule-pick")).toBeTruthy();
    fireEvent.click(screen.getByText("Start"));
    expect(p.onToggleFocus).toHaveBeenCalledWith("a");

    fireEvent.click(title, { detail: 1 });
    fireEvent.click(title, { detail: 2 });
    fireEvent.doubleClick(title);
    await advance(300);
    expect(screen.queryByTestId("capsule-pick")).toBeNull();
    expect(p.onExpandPanel).toHaveBeenCalledTimes(1);
  });

  it("creates and focuses a task from the capture form, keeping the text when it fails", async () => {
    const onQuickCreateAndFocus = vi.fn().mockRejectedValueOnce(new Error("nope")).mockResolvedValue(undefined);
    render(<CapsuleView {...props({ onQuickCreateAndFocus })} />);
    fireEvent.click(screen.getByRole("button", { name: "New task" }));
    const field = screen.getByPlaceholderText("e.g. Must draft report 30m…");
    fireEvent.change(field, { target: { value: "  draft 30m " } });
    fireEvent.submit(field.closest("form")!);
    await advance(0);
    expect(onQuickCreateAndFocus).toHaveBeenCalledWith("draft 30m");
    expect((field as HTMLInputElement).value).toBe("  draft 30m ");
    fireEvent.submit(field.closest("form")!);
    await advance(0);
    expect(screen.queryByTestId("capsule-capture")).toBeNull();
  });
});

describe("the focused face and its carousel", () => {
  const five = () => [
    focused("t1", { title: "One", focusStartedAt: "2025-03-07T09:00:00.000Z" }),
    focused("t2", { title: "Two", focusState: "needs_attention", attentionMessage: "Please review" }),
    focused("t3", { title: "Three" }),
    focused("t4", { title: "Four" }),
    focused("t5", { title: "Five" }),
  ];

  it("takes four tasks, shows the one that needs the user, and a dot switches and resumes", () => {
    const p = props({ focusedTasks: five() });
    render(<CapsuleView {...p} />);
    expect(screen.getByTestId("capsule-focused").textContent).toContain("Please review");
    const dots = screen.getByTestId("capsule-dots").querySelectorAll("button");
    expect(dots).toHaveLength(4);
    fireEvent.click(screen.getByRole("button", { name: "Three" }));
    expect(p.onToggleFocus).toHaveBeenCalledWith("t3");
    expect(screen.getByTestId("capsule-focused").textContent).toContain("Three");
    // A running task is selected without touching its timer.
    fireEvent.click(screen.getByRole("button", { name: "One" }));
    expect(p.onToggleFocus).toHaveBeenCalledTimes(1);
  });

  it("advances every 6 s without starting timers, and the wheel steps with a resume", async () => {
    const p = props({ focusedTasks: five() });
    render(<CapsuleView {...p} />);
    // With nothing selected the first step goes to the second task, here already the one shown.
    await advance(6000);
    expect(screen.getByTestId("capsule-focused").textContent).toContain("Please review");
    await advance(6000);
    expect(screen.getByTestId("capsule-focused").textContent).toContain("Three");
    expect(p.onToggleFocus).not.toHaveBeenCalled();
    fireEvent.wheel(screen.getByTestId("capsule-focused"), { deltaY: 100 });
    expect(p.onToggleFocus).toHaveBeenCalledWith("t4");
  });

  it("celebrates a completion for 3.2 s with an undo, and an alert replaces it at once", async () => {
    const p = props({ focusedTasks: [focused("t1", { title: "Ship" })] });
    const view = render(<CapsuleView {...p} />);
    fireEvent.mouseEnter(screen.getByTestId("capsule-view"));
    await advance(100);
    fireEvent.click(screen.getByRole("button", { name: "Complete current task" }));
    expect(p.onToggleComplete).toHaveBeenCalledWith("t1");
    expect(screen.getByTestId("capsule-celebration").textContent).toContain("Ship");
    view.rerender(
      <CapsuleView
        {...p}
        activeTaskAlert={{ id: "a", taskId: null, title: "Due now", subtitle: "Soon", isPreview: false }}
      />,
    );
    expect(screen.getByTestId("capsule-task-alert")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Focus" })).toBeNull();
    view.rerender(<CapsuleView {...p} />);
    expect(screen.getByTestId("capsule-celebration")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    expect(p.onUndoComplete).toHaveBeenCalledWith("t1");
    expect(screen.getByTestId("capsule-focused")).toBeTruthy();
  });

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

  it("shows the squad badge counting waiting approvals, without dots", async () => {
    nativeShell({
      list_ai_squad_sessions: () => ({
        sessions: [
          {
            sessionId: "s",
            tool: "claude",
            repo: "r",
            stage: "edit",
            status: "needs_approval",
            elapsedSecs: 3,
            promoted: true,
          },
          { sessionId: "d", tool: "codex", repo: "r", stage: "x", status: "completed", elapsedSecs: 3, promoted: true },
        ],
        filteredShortChatCount: 0,
        totalTracked: 2,
      }),
    });
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")], locale: "zh-CN" })} />);
    await advance(0);
    const badge = screen.getByTestId("capsule-squad");
    expect(badge.textContent).toBe("1 待审");
    expect(badge.title).toBe("r · edit");
    expect(shell!.calls.find((c) => c.cmd === "list_ai_squad_sessions")?.args).toEqual({ quietFilter: true });
    await advance(5000);
    expect(shell!.count("list_ai_squad_sessions")).toBe(2);
  });
});

describe("docking, peeking and the room asked of the window", () => {
  it("asks for the room of each face, and draws the toolbar on the side it is told", async () => {
    nativeShell({ set_capsule_layout: () => "bottom" });
    const p = props({ todayPendingTasks: [testTask("a"), testTask("b")] }, { capsuleSize: "large" });
    const view = render(<CapsuleView {...p} />);
    await advance(0);
    expect(layoutCalls().at(-1)).toEqual({ width: 340, topExtra: 0, bottomExtra: 0 });
    fireEvent.mouseEnter(screen.getByTestId("capsule-view"));
    await advance(100);
    expect(layoutCalls().at(-1)).toEqual({ width: 340, topExtra: 38, bottomExtra: 0 });
    const root = screen.getByTestId("capsule-view");
    expect(root.dataset.toolbarSide).toBe("bottom");
    expect(root.lastElementChild?.getAttribute("data-testid")).toBe("capsule-toolbar");
    view.rerender(<CapsuleView {...p} activePeriodicReminder={{ id: "r", title: "Stretch" } as never} />);
    await advance(0);
    expect(layoutCalls().at(-1)).toEqual({ width: 340, topExtra: 0, bottomExtra: 0 });
  });

  it("tucks a docked capsule away after 5 s of rest, and hovering the handle brings it back", async () => {
    nativeShell();
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] }, { capsuleDockEdge: "left" })} />);
    await advance(4990);
    expect(shell!.count("set_capsule_collapsed")).toBe(0);
    await advance(10 + 130);
    expect(shell!.calls.filter((c) => c.cmd === "set_capsule_collapsed").map((c) => c.args)).toEqual([
      { collapsed: true, passivePeek: false },
    ]);
    const handle = screen.getByRole("button", { name: "Expand capsule" });
    const layoutsWhileCollapsed = layoutCalls().length;
    fireEvent.mouseEnter(handle);
    await advance(64);
    expect(shell!.count("set_capsule_collapsed")).toBe(1);
    await advance(10);
    expect(shell!.calls.filter((c) => c.cmd === "set_capsule_collapsed").at(-1)?.args).toEqual({
      collapsed: false,
      passivePeek: false,
    });
    expect(screen.getByTestId("capsule-focused")).toBeTruthy();
    await advance(100);
    expect(screen.getByTestId("capsule-toolbar")).toBeTruthy();
    expect(layoutCalls().length).toBeGreaterThan(layoutsWhileCollapsed);
  });

  it("does not tuck a pinned capsule away, and unpinning starts the 5 s again", async () => {
    nativeShell();
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] }, { capsuleDockEdge: "right" })} />);
    const root = screen.getByTestId("capsule-view");
    fireEvent.mouseEnter(root);
    await advance(100);
    fireEvent.click(screen.getByRole("button", { name: "Pin capsule" }));
    fireEvent.mouseLeave(root);
    await advance(220);
    await advance(8000);
    expect(shell!.count("set_capsule_collapsed")).toBe(0);
    fireEvent.mouseEnter(root);
    await advance(100);
    fireEvent.click(screen.getByRole("button", { name: "Unpin" }));
    fireEvent.mouseLeave(root);
    // React renders once per advance, so the hover ends in one step and the rest starts in the next.
    await advance(220);
    await advance(4900);
    expect(shell!.count("set_capsule_collapsed")).toBe(0);
    await advance(100 + 130);
    expect(shell!.count("set_capsule_collapsed")).toBe(1);
  });

  it.each([
    [2, 5],
    [90, 60],
    [undefined, 15],
  ])("with a peek interval of %s min it peeks every %d min and tucks away 5.5 s later", async (setting, minutes) => {
    nativeShell();
    render(
      <CapsuleView
        {...props(
          { focusedTasks: [focused("t1")] },
          { capsuleDockEdge: "left", capsuleEdgePeekIntervalMin: setting as number },
        )}
      />,
    );
    await advance(5130);
    expect(screen.getByRole("button", { name: "Expand capsule" })).toBeTruthy();
    await advance(minutes * 60_000 - 10);
    expect(screen.queryByTestId("capsule-peek")).toBeNull();
    await advance(20);
    expect(shell!.calls.filter((c) => c.cmd === "set_capsule_collapsed").at(-1)?.args).toEqual({
      collapsed: false,
      passivePeek: true,
    });
    expect(screen.getByTestId("capsule-peek").textContent).toContain("Peek");
    expect(layoutCalls().at(-1)).toEqual({ width: 280, topExtra: 0, bottomExtra: 40 });
    await advance(5500 + 130);
    expect(screen.getByRole("button", { name: "Expand capsule" })).toBeTruthy();
  });

  it("turns a press into a window drag at 4 px, not at 3 px, also when the move leaves the pill", async () => {
    nativeShell({ "plugin:window|start_dragging": () => null });
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] })} />);
    const pill = screen.getByTestId("capsule-focused");
    const dragCalls = () => shell!.calls.filter((c) => /drag/i.test(c.cmd)).length;
    fireEvent.pointerDown(pill, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(pill, { buttons: 1, clientX: 13, clientY: 10 });
    expect(dragCalls()).toBe(0);
    fireEvent.pointerMove(pill, { buttons: 1, clientX: 14, clientY: 10 });
    await advance(0);
    expect(dragCalls()).toBe(1);

    // A released press is forgotten; a quick move may leave the 34 px pill in its first step.
    fireEvent.pointerDown(pill, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerUp(document.body);
    fireEvent.pointerMove(document.body, { buttons: 1, clientX: 10, clientY: 90 });
    await advance(400);
    expect(dragCalls()).toBe(1);
    fireEvent.pointerDown(pill, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(document.body, { buttons: 1, clientX: 10, clientY: 90 });
    await advance(0);
    expect(dragCalls()).toBe(2);
  });

  it("keeps the toolbar's room above the pill while a drag runs, and asks for the room again after it", async () => {
    let endDrag = () => {};
    nativeShell({ "plugin:window|start_dragging": () => new Promise<null>((done) => (endDrag = () => done(null))) });
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] })} />);
    const root = screen.getByTestId("capsule-view");
    const pill = screen.getByTestId("capsule-focused");
    fireEvent.mouseEnter(root);
    await advance(100);
    expect(layoutCalls().at(-1)).toEqual({ width: 280, topExtra: 38, bottomExtra: 0 });
    fireEvent.pointerDown(pill, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(pill, { buttons: 1, clientX: 20, clientY: 10 });
    await advance(0);
    // The toolbar goes, but the window keeps its shape until the drop: the pill must not move up
    // inside it, or the place the native side docks from is not where the pill is drawn.
    expect(screen.queryByTestId("capsule-toolbar")).toBeNull();
    expect(screen.getByTestId("capsule-drag-room").style.height).toBe("38px");
    expect(root.firstElementChild).toBe(screen.getByTestId("capsule-drag-room"));
    const during = layoutCalls().length;
    await advance(2000);
    expect(layoutCalls().length).toBe(during);
    endDrag();
    await advance(350);
    expect(layoutCalls().length).toBe(during);
    await advance(10);
    expect(layoutCalls().slice(during)).toEqual([{ width: 280, topExtra: 0, bottomExtra: 0 }]);
    expect(screen.queryByTestId("capsule-drag-room")).toBeNull();
  });

  it("does not tuck a docked capsule away while it is dragged, and rests 5 s from the drop", async () => {
    let endDrag = () => {};
    nativeShell({ "plugin:window|start_dragging": () => new Promise<null>((done) => (endDrag = () => done(null))) });
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] }, { capsuleDockEdge: "left" })} />);
    const pill = screen.getByTestId("capsule-focused");
    await advance(1000);
    fireEvent.pointerDown(pill, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(pill, { buttons: 1, clientX: 20, clientY: 10 });
    await advance(8000);
    expect(shell!.count("set_capsule_collapsed")).toBe(0);
    act(() => shell!.dispatch("capsule-dock-changed", "right"));
    endDrag();
    await advance(360);
    await advance(4990);
    expect(shell!.count("set_capsule_collapsed")).toBe(0);
    await advance(10 + 130);
    expect(shell!.count("set_capsule_collapsed")).toBe(1);
  });

  it.each([
    [
      "the pointer leaves the capsule",
      220,
      () => fireEvent.mouseLeave(screen.getByTestId("capsule-view"), { relatedTarget: document.body }),
    ],
    [
      "the pointer leaves the window",
      180,
      () => fireEvent(document, new MouseEvent("mouseout", { bubbles: true, relatedTarget: null })),
    ],
  ])("ends the hover %s after %d ms unless it comes back", async (_, ms, leave) => {
    nativeShell();
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] })} />);
    const root = screen.getByTestId("capsule-view");
    fireEvent.mouseEnter(root);
    await advance(100);
    leave();
    await advance(ms - 10);
    expect(screen.queryByTestId("capsule-toolbar")).not.toBeNull();
    fireEvent.mouseEnter(root);
    await advance(1000);
    expect(screen.queryByTestId("capsule-toolbar")).not.toBeNull();
    leave();
    await advance(ms);
    expect(screen.queryByTestId("capsule-toolbar")).toBeNull();
  });

  it("ends a hover that the pointer left without a leave event, but not one it still moves in", async () => {
    nativeShell();
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] })} />);
    fireEvent.mouseEnter(screen.getByTestId("capsule-view"));
    await advance(100);
    for (let i = 0; i < 6; i++) {
      fireEvent.pointerMove(window);
      await advance(500);
    }
    expect(screen.queryByTestId("capsule-toolbar")).not.toBeNull();
    // The last move was 500 ms ago. Checked every 700 ms, the hover ends once it has been quiet
    // for 1.4 s and the capsule is not under the pointer.
    await advance(800);
    expect(screen.queryByTestId("capsule-toolbar")).not.toBeNull();
    await advance(800);
    expect(screen.queryByTestId("capsule-toolbar")).toBeNull();
  });

  it.each([
    ["focus", () => window.dispatchEvent(new Event("focus"))],
    ["pageshow", () => window.dispatchEvent(new Event("pageshow"))],
  ])("asks for its shape again 140 ms after the window's %s, and a collapsed one for its tab", async (_, trigger) => {
    nativeShell();
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] }, { capsuleDockEdge: "left" })} />);
    await advance(0);
    const layouts = layoutCalls().length;
    act(trigger);
    await advance(100);
    // A newer trigger starts the wait again.
    act(trigger);
    await advance(130);
    expect(layoutCalls().length).toBe(layouts);
    await advance(10);
    expect(layoutCalls().length).toBe(layouts + 1);

    await advance(5130);
    expect(collapseCalls()).toEqual([{ collapsed: true, passivePeek: false }]);
    act(trigger);
    await advance(140);
    expect(collapseCalls()).toEqual([
      { collapsed: true, passivePeek: false },
      { collapsed: true, passivePeek: false },
    ]);
    expect(layoutCalls().length).toBe(layouts + 1);
  });

  it.each([
    ["collapsed", 5130 + 1000],
    ["peeking", 5130 + 5 * 60_000 + 1000],
  ])("brings the capsule out for an alert while %s and keeps it out", async (_, wait) => {
    nativeShell();
    const p = props({ focusedTasks: [focused("t1")] }, { capsuleDockEdge: "left", capsuleEdgePeekIntervalMin: 5 });
    const view = render(<CapsuleView {...p} />);
    await advance(wait);
    const before = collapseCalls().length;
    view.rerender(
      <CapsuleView
        {...p}
        activeTaskAlert={{ id: "a", taskId: "t1", title: "Due now", subtitle: "Task", isPreview: false }}
      />,
    );
    await advance(0);
    expect(collapseCalls().slice(before)).toEqual([{ collapsed: false, passivePeek: false }]);
    expect(screen.getByTestId("capsule-task-alert").textContent).toContain("Due now");
    expect(screen.queryByTestId("capsule-peek")).toBeNull();
    // Neither the peek's return nor the rest tucks it away while the alert shows.
    await advance(20_000);
    expect(collapseCalls().slice(before)).toEqual([{ collapsed: false, passivePeek: false }]);
    expect(screen.queryByRole("button", { name: "Expand capsule" })).toBeNull();
  });

  it("follows the dock and collapse events and comes out on an attention pulse", async () => {
    nativeShell();
    render(
      <CapsuleView {...props({ focusedTasks: [focused("t1", { title: "One" }), focused("t2", { title: "Two" })] })} />,
    );
    await advance(0);
    act(() => shell!.dispatch("capsule-dock-changed", "top"));
    expect(screen.getByTestId("capsule-view").dataset.dockEdge).toBe("top");
    act(() => shell!.dispatch("capsule-collapsed-changed", true));
    expect(screen.getByRole("button", { name: "Expand capsule" })).toBeTruthy();
    act(() => shell!.dispatch("focus-attention-pulse", { taskId: "t2" }));
    await advance(0);
    expect(screen.getByTestId("capsule-focused").textContent).toContain("Two");
    expect(shell!.calls.filter((c) => c.cmd === "set_capsule_collapsed").at(-1)?.args).toEqual({
      collapsed: false,
      passivePeek: false,
    });
  });
});
