import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Snapshot } from "../records";
import type { MainPanelProps } from "../AppRoot/viewProps";
import { BackendApi, type BackendApiClient } from "../lib/backendApi";
import type { Locale } from "../lib/dates";
import { testSnapshot } from "../testing/snapshots";
import { testTask } from "../testing/tasks";
import MainPanel from "./MainPanel";

function panelProps(snapshot: Snapshot, over: Partial<MainPanelProps> = {}): MainPanelProps {
  const done = () => Promise.resolve();
  return {
    snapshot,
    todayFocusedSec: 0,
    locale: "en",
    clickThrough: false,
    activePeriodicReminder: null,
    activeTaskAlert: null,
    aiActivities: [],
    activeAiRibbon: null,
    aiHighlightedTaskIds: [],
    presentationDnd: false,
    recentDeletedTasks: [],
    onDismissPeriodic: vi.fn(),
    onSnoozePeriodic: vi.fn(),
    onDismissTaskAlert: vi.fn(),
    onFocusAlertTask: vi.fn(done),
    onDeferAlertTask: vi.fn(done),
    onToggleFocus: vi.fn(done),
    onStopFocus: vi.fn(done),
    onToggleSubtask: vi.fn(done),
    onUpdateEstimate: vi.fn(),
    onSetFocusState: vi.fn(done),
    onJumpToSource: vi.fn(done),
    onDismissAiRibbon: vi.fn(),
    onPauseAiRibbon: vi.fn(),
    onUndoAiActivity: vi.fn(done),
    onSimulateAiActivity: vi.fn(done),
    onPreviewPeriodic: vi.fn(done),
    onPreviewTaskAlert: vi.fn(done),
    onRefresh: vi.fn(done),
    onSaveSettings: vi.fn(done),
    onCollapseCapsule: vi.fn(done),
    onToggleCompleteWithUndo: vi.fn(done),
    onTogglePresentationDnd: vi.fn(done),
    onClearOnboardingTasks: vi.fn(done),
    onReplayOnboardingTasks: vi.fn(done),
    onRestoreDeletedTask: vi.fn(done),
    onSoftDeleteWithUndo: vi.fn(done),
    onAddToFocusQueue: vi.fn(done),
    onReorderSubtasks: vi.fn(done),
    onShowError: vi.fn(),
    ...over,
  };
}

const step = (taskId: string, id: string, completed = false) => ({
  id,
  taskId,
  title: id,
  completed,
  sortOrder: 0,
  createdAt: "",
});

beforeEach(() => window.localStorage.clear());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("the list follows the clock", () => {
  it("turns a card overdue and moves it first in the smart order when its due time passes on screen", () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval", "Date"] });
    vi.setSystemTime(new Date("2025-03-07T10:04:30.000Z"));
    const soon = testTask("report", { priority: "P3", dueAt: "2025-03-07T10:05:00.000Z" });
    const later = testTask("call", { priority: "P0", dueAt: "2025-03-07T10:25:00.000Z" });
    render(<MainPanel {...panelProps(testSnapshot({ todayTasks: [soon, later] }))} />);
    const order = () => screen.getAllByTestId("task-card").map((card) => card.dataset.taskId);
    const card = (id: string) => screen.getAllByTestId("task-card").find((c) => c.dataset.taskId === id)!;
    expect(order()).toEqual(["call", "report"]);
    expect(card("report").className).not.toContain("ov-task-card-overdue");

    act(() => vi.advanceTimersByTime(60_000));
    expect(order()).toEqual(["report", "call"]);
    expect(card("report").className).toContain("ov-task-card-overdue");
    expect(within(card("report")).getByText(/Overdue/)).toBeTruthy();
  });
});

describe("the panel's own commands", () => {
  const failing = (command: string) =>
    ({
      ...BackendApi,
      [command]: vi.fn(() => Promise.reject(`${command}: disk I/O error`)),
    }) as unknown as BackendApiClient;

  it.each([
    ["deferTask", "Defer 1 hour"],
    ["deferTask", "Move to tomorrow"],
    ["deleteSubtask", "Delete subtask"],
  ])("%s through '%s' shows the error notice", async (command, label) => {
    const task = testTask("t1", { subtasks: [step("t1", "s1"), step("t1", "s2")] });
    const props = panelProps(testSnapshot({ todayTasks: [task] }), { api: failing(command) });
    render(<MainPanel {...props} />);
    fireEvent.click(screen.getByText("t1"));
    fireEvent.click(screen.getAllByTitle(label)[0]);
    await waitFor(() => expect(props.onShowError).toHaveBeenCalledWith(`${command}: disk I/O error`));
    expect(props.onRefresh).not.toHaveBeenCalled();
  });

  it("keeps the typed step when adding it fails, and the editor open when saving fails", async () => {
    const api = { ...failing("addSubtask"), updateTask: vi.fn(() => Promise.reject("update task: locked")) };
    const props = panelProps(testSnapshot({ todayTasks: [testTask("t1")] }), { api: api as BackendApiClient });
    render(<MainPanel {...props} />);
    fireEvent.click(screen.getByText("t1"));
    const input = screen.getByLabelText("Add subtask, Enter...");
    fireEvent.change(input, { target: { value: "Write intro" } });
    fireEvent.keyDown(input, { key: "Enter" });
    await waitFor(() => expect(props.onShowError).toHaveBeenCalledWith("addSubtask: disk I/O error"));
    expect((screen.getByLabelText("Add subtask, Enter...") as HTMLInputElement).value).toBe("Write intro");

    fireEvent.click(screen.getByTitle("Click to edit priority, estimate or time range"));
    fireEvent.click(screen.getByText("Save"));
    await waitFor(() => expect(props.onShowError).toHaveBeenCalledWith("update task: locked"));
    expect(screen.getByTestId("task-editor")).toBeTruthy();
  });

  it("saving the editor keeps a change made to the task while it was open, with the person's own edits", async () => {
    const updateTask = vi.fn(() => Promise.resolve(testTask("t1")));
    const deferTask = vi.fn(() => Promise.resolve(testTask("t1")));
    const api = { ...BackendApi, updateTask, deferTask } as unknown as BackendApiClient;
    const before = testTask("t1", { startAt: "2025-03-07T09:00:00.000Z", dueAt: "2025-03-07T10:00:00.000Z" });
    const props = panelProps(testSnapshot({ todayTasks: [before] }), { api });
    const { rerender } = render(<MainPanel {...props} />);
    fireEvent.click(screen.getByTitle("Click to edit priority, estimate or time range"));
    fireEvent.click(screen.getByText("P0 Must"));
    fireEvent.click(within(screen.getByTestId("task-editor")).getByTitle("Defer 1 hour"));
    await waitFor(() => expect(props.onRefresh).toHaveBeenCalled());
    // The reload brings the deferred task while the editor stays open.
    const deferred = { ...before, startAt: "2025-03-07T10:00:00.000Z", dueAt: "2025-03-07T11:00:00.000Z" };
    rerender(<MainPanel {...props} snapshot={testSnapshot({ todayTasks: [deferred] })} />);
    fireEvent.click(screen.getByText("Save"));
    await waitFor(() => expect(updateTask).toHaveBeenCalled());
    expect(updateTask).toHaveBeenCalledWith(
      expect.objectContaining({
        id: "t1",
        priority: "P0",
        startAt: "2025-03-07T10:00:00.000Z",
        dueAt: "2025-03-07T11:00:00.000Z",
      }),
    );
  });

  it("creates from the inline add and shows a failure without losing the text", async () => {
    const api = { ...BackendApi, createTask: vi.fn(() => Promise.reject("任务标题不能为空")) };
    const props = panelProps(testSnapshot(), { api: api as unknown as BackendApiClient });
    render(<MainPanel {...props} />);
    const field = screen.getByLabelText("Add task", { selector: "input" });
    fireEvent.change(field, { target: { value: "Buy milk" } });
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(props.onShowError).toHaveBeenCalledWith("任务标题不能为空"));
    expect((field as HTMLInputElement).value).toBe("Buy milk");
  });

  it("closes the drawer when its only step is deleted", async () => {
    const deleteSubtask = vi.fn(() => Promise.resolve());
    const task = testTask("t1", { subtasks: [step("t1", "only")] });
    const props = panelProps(testSnapshot({ todayTasks: [task] }), {
      api: { ...BackendApi, deleteSubtask } as BackendApiClient,
    });
    render(<MainPanel {...props} />);
    fireEvent.click(screen.getByText("t1"));
    await waitFor(() => expect(screen.getByTestId("subtask-drawer").dataset.open).toBe("true"));
    fireEvent.click(screen.getByLabelText("Delete subtask"));
    await waitFor(() => expect(screen.getByTestId("subtask-drawer").dataset.open).toBe("false"));
    expect(deleteSubtask).toHaveBeenCalledWith("only");
  });
});

describe("the frame", () => {
  it("saves the other sort mode with the whole settings record", () => {
    const props = panelProps(testSnapshot({}, { sortMode: "smart", opacity: 0.8 }));
    render(<MainPanel {...props} />);
    fireEvent.click(screen.getByTestId("sort-switch"));
    expect(props.onSaveSettings).toHaveBeenCalledWith(expect.objectContaining({ sortMode: "manual", opacity: 0.8 }));
  });

  it("shows five dots and +2 for seven completions, and seven sprouts on the done board", () => {
    const done = Array.from({ length: 7 }, (_, i) => testTask(`d${i}`, { status: "completed" }));
    render(<MainPanel {...panelProps(testSnapshot({ todayTasks: done }))} />);
    const dots = screen.getByTestId("board-dots");
    expect(dots.querySelectorAll(".ov-board-dot")).toHaveLength(5);
    expect(dots.textContent).toBe("+2");
    fireEvent.click(screen.getByTestId("focus-board-switch"));
    expect(screen.getAllByTestId("done-sprout")).toHaveLength(7);
  });

  it("opens and closes the capture dialog with Ctrl+K, also from the add field", () => {
    render(<MainPanel {...panelProps(testSnapshot())} />);
    const field = screen.getByLabelText("Add task", { selector: "input" });
    fireEvent.keyDown(field, { key: "k", ctrlKey: true });
    return waitFor(() => expect(screen.getByRole("dialog", { name: "Quick capture" })).toBeTruthy()).then(async () => {
      fireEvent.keyDown(window, { key: "K", ctrlKey: true });
      await waitFor(() => expect(screen.queryByRole("dialog", { name: "Quick capture" })).toBeNull());
    });
  });

  it("shows the global shortcut's key cap in the capture dialog only while the shortcut works", async () => {
    const status = (registered: boolean) => ({
      quickCapture: { shortcut: "Alt+Space", registered, error: registered ? null : "taken" },
      clickThrough: { shortcut: "Alt+L", registered: true, error: null },
      toggleMode: { shortcut: "Alt+M", registered: true, error: null },
    });
    for (const registered of [true, false]) {
      const getShortcutStatus = vi.fn(async () => status(registered));
      const api = { ...BackendApi, getShortcutStatus } as BackendApiClient;
      const view = render(<MainPanel {...panelProps(testSnapshot(), { api })} />);
      await waitFor(() => expect(getShortcutStatus).toHaveBeenCalled());
      fireEvent.keyDown(window, { key: "k", ctrlKey: true });
      const dialog = await screen.findByRole("dialog", { name: "Quick capture" });
      await waitFor(() =>
        expect(within(dialog).queryByTitle("Global quick capture shortcut (editable in Settings)") !== null).toBe(
          registered,
        ),
      );
      view.unmount();
    }
  });

  it("creates what the capture dialog hands over and focuses it; a refused creation keeps the typed line", async () => {
    vi.useFakeTimers({ now: new Date(2025, 2, 7, 10), toFake: ["Date"] });
    let refuse = true;
    const createTask = vi.fn(async (input: Parameters<BackendApiClient["createTask"]>[0]) => {
      if (refuse) throw new Error("任务标题不能为空");
      return testTask("made", { title: input.title, scheduledDate: input.scheduledDate });
    });
    const props = panelProps(testSnapshot(), { api: { ...BackendApi, createTask } as BackendApiClient });
    render(<MainPanel {...props} />);
    fireEvent.keyDown(window, { key: "k", ctrlKey: true });
    const field = (await screen.findByRole("textbox", { name: "Quick capture" })) as HTMLInputElement;
    fireEvent.change(field, { target: { value: "call the bank p1" } });
    fireEvent.click(screen.getByRole("switch", { name: "Focus" }));
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(props.onShowError).toHaveBeenCalledWith("任务标题不能为空"));
    expect(field.value).toBe("call the bank p1");
    refuse = false;
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(props.onToggleFocus).toHaveBeenCalledWith("made"));
    expect(createTask).toHaveBeenLastCalledWith(
      expect.objectContaining({ title: "call the bank", priority: "P1", scheduledDate: "2025-03-07" }),
    );
    await waitFor(() => expect(screen.queryByRole("dialog", { name: "Quick capture" })).toBeNull());
  }, 15000);

  it("collapses to the capsule on a double-click of the header, not of its buttons", () => {
    const props = panelProps(testSnapshot());
    render(<MainPanel {...props} />);
    fireEvent.doubleClick(screen.getByTitle("Settings"));
    expect(props.onCollapseCapsule).not.toHaveBeenCalled();
    fireEvent.doubleClick(screen.getByText("Velloran"));
    expect(props.onCollapseCapsule).toHaveBeenCalledTimes(1);
  });

  it("moves the window once a press on the header moves, never from its buttons", () => {
    const startWindowDrag = vi.fn(() => Promise.resolve());
    const props = panelProps(testSnapshot(), { api: { ...BackendApi, startWindowDrag } as BackendApiClient });
    render(<MainPanel {...props} />);
    const header = screen.getByTestId("panel-header");
    const press = (target: Element, dx: number) => {
      fireEvent.pointerDown(target, { button: 0, buttons: 1, clientX: 10, clientY: 10 });
      fireEvent.pointerMove(target, { buttons: 1, clientX: 10 + dx, clientY: 10 });
      fireEvent.pointerUp(target, { button: 0 });
    };
    press(screen.getByTitle("Settings"), 20);
    press(screen.getByText("Velloran"), 2);
    expect(startWindowDrag).not.toHaveBeenCalled();
    press(screen.getByText("Velloran"), 20);
    expect(startWindowDrag).toHaveBeenCalledTimes(1);
    expect(header).toBeTruthy();
  });

  it("offers 'Resume reminders' only while muted and saves the chosen mute", () => {
    const props = panelProps(testSnapshot());
    const view = render(<MainPanel {...props} />);
    fireEvent.click(screen.getByTitle("Mute reminders"));
    expect(within(screen.getByTestId("mute-menu")).queryByText("Resume reminders")).toBeNull();
    fireEvent.click(screen.getByText("Mute indefinitely"));
    expect(props.onSaveSettings).toHaveBeenCalledWith(
      expect.objectContaining({ remindersMuted: true, remindersMutedUntil: null }),
    );
    expect(screen.queryByTestId("mute-menu")).toBeNull();

    view.rerender(<MainPanel {...props} snapshot={testSnapshot({}, { remindersMuted: true })} />);
    fireEvent.click(screen.getByTitle("Reminders muted"));
    fireEvent.click(screen.getByText("Resume reminders"));
    expect(props.onSaveSettings).toHaveBeenLastCalledWith(
      expect.objectContaining({ remindersMuted: false, remindersMutedUntil: null }),
    );
  });

  it("lists the five newest AI activities, with Undo only where it can be undone", () => {
    const activity = (i: number, kind: string, taskId: string | null) => ({
      id: `a${i}`,
      kind,
      taskId,
      title: `Title ${i}`,
      sourceApp: i === 0 ? "Codex" : null,
      detail: i === 1 ? "" : `Detail ${i}`,
      timestamp: Date.UTC(2025, 2, 7, 9, i),
    });
    const empty = panelProps(testSnapshot());
    const view = render(<MainPanel {...empty} />);
    fireEvent.click(screen.getByTitle("AI Activity"));
    expect(screen.getByTestId("ai-popover").textContent).toContain("AI API ready · no recent changes");
    view.unmount();

    const activities = [
      activity(0, "created", "t0"),
      activity(1, "completed", "t1"),
      activity(2, "updated", "t2"),
      activity(3, "created", null),
      activity(4, "created", "t4"),
      activity(5, "created", "t5"),
    ];
    const props = panelProps(testSnapshot(), { aiActivities: activities });
    render(<MainPanel {...props} />);
    fireEvent.click(screen.getByTitle("AI Activity"));
    const popover = screen.getByTestId("ai-popover");
    expect(popover.textContent).toContain("Detail 0");
    expect(popover.textContent).toContain(" · Codex");
    expect(popover.textContent).toContain("Title 1");
    expect(popover.textContent).not.toContain("Detail 5");
    const undo = within(popover).getAllByText("Undo");
    expect(undo).toHaveLength(3);
    fireEvent.click(undo[0]);
    expect(props.onUndoAiActivity).toHaveBeenCalledWith(activities[0]);
    expect(screen.queryByTestId("ai-popover")).toBeNull();
  });

  it.each<[Locale, string]>([
    ["en", "Local AI API could not start: write api.json: Read-only file system"],
    ["zh-CN", "本地 AI 接口未能启动：write api.json: Read-only file system"],
  ])("in %s the AI pill says that the local API could not start, and why", async (locale, reason) => {
    const getAiIntegrationInfo = vi.fn(async () => ({
      ...(await BackendApi.getAiIntegrationInfo()),
      enabled: true,
      running: false,
      startError: "write api.json: Read-only file system",
    }));
    const snapshot = testSnapshot();
    snapshot.settings.aiApiEnabled = true;
    const props = panelProps(snapshot, {
      locale,
      api: { ...BackendApi, getAiIntegrationInfo } as BackendApiClient,
    });
    render(<MainPanel {...props} />);
    const pill = await waitFor(() => screen.getByTitle(reason));
    expect(pill.className).toContain("ov-ai-pill-error");
    fireEvent.click(pill);
    expect(within(screen.getByTestId("ai-popover")).getByRole("alert").textContent).toBe(reason);
    expect(screen.getByTestId("ai-popover").textContent).not.toMatch(/AI API ready|AI 接口已就绪/);
  });

  it("an agent's 100 KB title is clipped in its notice, the popover and the card's tooltip", () => {
    const title = "长".repeat(100_000);
    const entry = {
      id: "a1",
      kind: "created",
      taskId: "t1",
      title,
      sourceApp: "Codex",
      detail: `Codex added ${title}`,
      timestamp: Date.UTC(2025, 2, 7, 9, 0),
    };
    const props = panelProps(testSnapshot({ todayTasks: [testTask("t1", { title })] }), {
      activeAiRibbon: entry,
      aiActivities: [entry],
    });
    render(<MainPanel {...props} />);
    const notice = screen.getByTestId("ai-ribbon").textContent ?? "";
    expect(notice.length).toBeLessThan(200);
    expect(notice).toContain("…");
    fireEvent.click(screen.getByTitle("AI Activity"));
    expect((screen.getByTestId("ai-popover").textContent ?? "").length).toBeLessThan(400);
    const tooltip = document.querySelector(".ov-task-title")?.getAttribute("title") ?? "";
    expect(tooltip.split("\n")[0]).toHaveLength(120);
  });

  it("the AI pill stays plain while the local API runs", async () => {
    const getAiIntegrationInfo = vi.fn(async () => ({
      ...(await BackendApi.getAiIntegrationInfo()),
      enabled: true,
      running: true,
      startError: null,
    }));
    const snapshot = testSnapshot();
    snapshot.settings.aiApiEnabled = true;
    render(
      <MainPanel {...panelProps(snapshot, { api: { ...BackendApi, getAiIntegrationInfo } as BackendApiClient })} />,
    );
    await waitFor(() => expect(getAiIntegrationInfo).toHaveBeenCalled());
    fireEvent.click(screen.getByTitle("AI Activity"));
    expect(screen.getByTestId("ai-popover").textContent).toContain("AI API ready");
  });

  it("wires the alert banners' buttons", () => {
    const props = panelProps(testSnapshot(), {
      activePeriodicReminder: {
        id: "r",
        title: "Stretch",
        intervalMin: 45,
        startTime: "09:00",
        endTime: "18:00",
        weekdaysOnly: false,
        enabled: true,
        quietRanges: [],
      },
      activeTaskAlert: { id: "a", taskId: "t9", title: "Ship", subtitle: "Due in 10 minutes", isPreview: true },
    });
    render(<MainPanel {...props} />);
    expect(within(screen.getByTestId("periodic-banner")).getByText("Periodic · Every 45m")).toBeTruthy();
    fireEvent.click(screen.getByText("Snooze 10m"));
    expect(props.onSnoozePeriodic).toHaveBeenCalled();
    const alert = screen.getByTestId("task-alert-banner");
    fireEvent.click(within(alert).getByText("Focus Now"));
    fireEvent.click(within(alert).getByText("Defer 1h"));
    fireEvent.click(within(alert).getByText("Close Preview"));
    expect(props.onFocusAlertTask).toHaveBeenCalledWith("t9");
    expect(props.onDeferAlertTask).toHaveBeenCalledWith("t9");
    expect(props.onDismissTaskAlert).toHaveBeenCalled();
  });

  it("shows the urgent banner only without a task alert", () => {
    const overdue = testTask("late", { dueAt: new Date(Date.now() - 60_000).toISOString() });
    const props = panelProps(testSnapshot({ todayTasks: [overdue] }));
    const view = render(<MainPanel {...props} />);
    expect(within(screen.getByTestId("urgent-banner")).getByText("Task Overdue")).toBeTruthy();
    view.rerender(
      <MainPanel
        {...props}
        activeTaskAlert={{ id: "a", taskId: "late", title: "late", subtitle: "Due", isPreview: false }}
      />,
    );
    expect(screen.queryByTestId("urgent-banner")).toBeNull();
  });
});
