// The root's actions as its views call them, with probe views in place of the panel and the
// capsule so that what the root hands over can be seen and called directly.
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { BackendApi, type BackendApiClient } from "../lib/backendApi";
import { PREVIEW_TASKS_KEY } from "../lib/previewStore";
import type { Task } from "../records";
import AppRoot from "./AppRoot";
import { ONBOARDING_FLAG_KEY } from "./onboarding";
import type { CapsuleViewProps, MainPanelProps } from "./viewProps";

const seen: { panel: MainPanelProps | null; capsule: CapsuleViewProps | null } = { panel: null, capsule: null };

vi.mock("./views", () => ({
  MainPanel: (props: MainPanelProps) => {
    seen.panel = props;
    return <div data-testid="probe-panel">{props.snapshot.todayTasks.map((t) => t.title).join(",")}</div>;
  },
  CapsuleView: (props: CapsuleViewProps) => {
    seen.capsule = props;
    return <div data-testid="probe-capsule" />;
  },
}));

const storedTasks = () => JSON.parse(window.localStorage.getItem(PREVIEW_TASKS_KEY) ?? "[]") as Task[];
const panel = () => seen.panel as MainPanelProps;

async function rootWithTask(title: string, api: BackendApiClient = BackendApi): Promise<Task> {
  const task = await BackendApi.createTask({ title, scheduledDate: BackendApi.getDefaultLogicalToday() });
  render(<AppRoot api={api} />);
  await waitFor(() => expect(screen.getByTestId("probe-panel").textContent).toBe(title));
  return task;
}

beforeEach(() => {
  window.localStorage.clear();
  window.localStorage.setItem("orvane_dev_settings", JSON.stringify({ language: "en" }));
  window.localStorage.setItem(ONBOARDING_FLAG_KEY, "1");
  seen.panel = null;
  seen.capsule = null;
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  // A spied animation frame of one case must not hold the frames of the next.
  vi.restoreAllMocks();
});

describe("delete with undo", () => {
  it("deletes, lists the task as recently deleted, and its undo brings it back", async () => {
    const task = await rootWithTask("Pay rent");
    await act(() => panel().onSoftDeleteWithUndo(task));
    expect(screen.getByTestId("probe-panel").textContent).toBe("");
    expect(storedTasks()[0].deletedAt).not.toBeNull();
    expect(panel().recentDeletedTasks.map((e) => [e.id, e.title])).toEqual([[task.id, "Pay rent"]]);
    expect(screen.getByRole("status").textContent).toContain('Deleted "Pay rent"');

    fireEvent.click(screen.getByText("Undo"));
    await waitFor(() => expect(screen.getByTestId("probe-panel").textContent).toBe("Pay rent"));
    expect(storedTasks()[0].deletedAt).toBeNull();
    expect(panel().recentDeletedTasks).toEqual([]);
    expect(screen.queryByText("Undo")).toBeNull();
  });

  it("shows a failed undo as the error notice", async () => {
    const api = { ...BackendApi, restoreTask: () => Promise.reject("Task not found") };
    const task = await rootWithTask("Pay rent", api);
    await act(() => panel().onSoftDeleteWithUndo(task));
    await act(async () => fireEvent.click(screen.getByText("Undo")));
    expect(screen.getByRole("alert").textContent).toBe("Task not found");
    expect(panel().recentDeletedTasks).toHaveLength(1);
  });

  it("holds the notice while the pointer rests on it and gives it the full time again after", async () => {
    const task = await rootWithTask("Pay rent");
    vi.useFakeTimers({ shouldAdvanceTime: true });
    await act(() => panel().onSoftDeleteWithUndo(task));
    const notice = screen.getByRole("status");
    await act(async () => vi.advanceTimersByTime(3000));
    fireEvent.mouseEnter(notice);
    await act(async () => vi.advanceTimersByTime(10_000));
    expect(screen.queryByText("Undo")).not.toBeNull();
    fireEvent.mouseLeave(notice);
    await act(async () => vi.advanceTimersByTime(3500));
    expect(screen.queryByText("Undo")).not.toBeNull();
    await act(async () => vi.advanceTimersByTime(100));
    expect(screen.queryByText("Undo")).toBeNull();
  });
});

describe("the undo notice on a busy machine", () => {
  it("counts its time from when it is drawn, however late the page draws it", async () => {
    const task = await rootWithTask("Pay rent");
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    const drawFrame = () => frames.splice(0).forEach((callback) => callback(performance.now()));
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    await act(() => panel().onSoftDeleteWithUndo(task));
    // Five seconds pass before the page gets to draw the notice.
    await act(async () => vi.advanceTimersByTime(5000));
    expect(screen.queryByText("Undo")).not.toBeNull();
    act(drawFrame);
    act(drawFrame);
    await act(async () => vi.advanceTimersByTime(3500));
    expect(screen.queryByText("Undo")).not.toBeNull();
    await act(async () => vi.advanceTimersByTime(200));
    expect(screen.queryByText("Undo")).toBeNull();
  });

  it("is offered as soon as the store has the change, while the reload is still on its way", async () => {
    let answer: (() => void) | null = null;
    let slow = false;
    const api: BackendApiClient = {
      ...BackendApi,
      getSnapshot: (day: string) =>
        slow
          ? new Promise((resolve) => {
              answer = () => void BackendApi.getSnapshot(day).then(resolve);
            })
          : BackendApi.getSnapshot(day),
    };
    const task = await rootWithTask("Pay rent", api);
    slow = true;
    await act(async () => void panel().onToggleCompleteWithUndo(task));
    await waitFor(() => expect(screen.queryByText("Undo")).not.toBeNull());
    expect(answer).not.toBeNull();
    fireEvent.click(screen.getByText("Undo"));
    await waitFor(() => expect(storedTasks()[0].status).toBe("pending"));
    slow = false;
    await act(async () => answer?.());
  });

  it("is held by a press on it, also when the pointer was resting there as it appeared", async () => {
    const task = await rootWithTask("Pay rent");
    vi.useFakeTimers({ shouldAdvanceTime: true });
    await act(() => panel().onSoftDeleteWithUndo(task));
    fireEvent.mouseDown(screen.getByRole("status"));
    await act(async () => vi.advanceTimersByTime(10_000));
    fireEvent.click(screen.getByText("Undo"));
    await waitFor(() => expect(storedTasks()[0].deletedAt).toBeNull());
  });

  it("runs out again after a held notice's undo was pressed", async () => {
    const task = await rootWithTask("Pay rent");
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => frames.push(callback));
    const drawFrame = () => frames.splice(0).forEach((callback) => callback(performance.now()));
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] });
    await act(() => panel().onSoftDeleteWithUndo(task));
    // The press on Undo holds the notice first; the notice goes with the undo.
    fireEvent.mouseDown(screen.getByRole("status"));
    await act(async () => fireEvent.click(screen.getByText("Undo")));
    await act(() => panel().onSoftDeleteWithUndo(task));
    act(drawFrame);
    act(drawFrame);
    await act(async () => vi.advanceTimersByTime(3700));
    expect(screen.queryByText("Undo")).toBeNull();
  });
});

describe("window mode switch", () => {
  it("runs one switch at a time and shows the capsule with the snapshot's mode set", async () => {
    const setWindowMode = vi.fn(BackendApi.setWindowMode);
    await rootWithTask("Pay rent", { ...BackendApi, setWindowMode });
    await act(async () => {
      void panel().onCollapseCapsule();
      await panel().onCollapseCapsule();
    });
    await waitFor(() => expect(screen.getByTestId("probe-capsule")).toBeTruthy());
    expect(setWindowMode.mock.calls).toEqual([["capsule"]]);
    expect(seen.capsule?.settings.windowMode).toBe("capsule");
    expect(document.querySelector(".ov-mode-exit-to-capsule")).toBeNull();
  });

  it.each([
    ["with the exit animation", false],
    ["with reduced motion", true],
  ])("hides the old view, painted, before the window takes the new shape (%s)", async (_, reduced) => {
    const matchMedia = window.matchMedia;
    window.matchMedia = ((query: string) => ({ ...matchMedia(query), matches: reduced })) as typeof matchMedia;
    const painted: boolean[] = [];
    const frames = vi.spyOn(window, "requestAnimationFrame");
    const setWindowMode = vi.fn(async (mode: string) => {
      // What the page shows while the native side gives the window its new shape.
      painted.push(Boolean(document.querySelector(".ov-root-content.ov-mode-switching")));
      return BackendApi.setWindowMode(mode);
    });
    try {
      await rootWithTask("Pay rent", { ...BackendApi, setWindowMode });
      await act(() => panel().onCollapseCapsule());
      await waitFor(() => expect(screen.getByTestId("probe-capsule")).toBeTruthy());
      expect(painted).toEqual([true]);
      expect(frames).toHaveBeenCalledTimes(2);
      expect(document.querySelector(".ov-mode-switching")).toBeNull();

      await act(() => (seen.capsule as CapsuleViewProps).onExpandPanel());
      await waitFor(() => expect(screen.getByTestId("probe-panel")).toBeTruthy());
      expect(painted).toEqual([true, true]);
    } finally {
      window.matchMedia = matchMedia;
      frames.mockRestore();
    }
  });

  it("keeps the panel and shows no error when the mode command fails", async () => {
    await rootWithTask("Pay rent", { ...BackendApi, setWindowMode: () => Promise.reject("window not found") });
    await act(() => panel().onCollapseCapsule());
    expect(screen.getByTestId("probe-panel")).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(document.querySelector(".ov-mode-exit-to-capsule")).toBeNull();
    expect(document.querySelector(".ov-mode-switching")).toBeNull();
  });
});

describe("AI activity actions", () => {
  it.each([
    ["created", (t: Task) => expect(t.deletedAt).not.toBeNull()],
    ["completed", (t: Task) => expect(t.status).toBe("completed")],
    ["waiting", (t: Task) => expect([t.status, t.deletedAt]).toEqual(["pending", null])],
  ])("undoing a %s entry", async (kind, check) => {
    const task = await rootWithTask("Pay rent");
    const entry = { id: "e", kind, taskId: task.id, title: task.title, sourceApp: null, detail: "", timestamp: 0 };
    await act(() => panel().onUndoAiActivity(entry));
    check(storedTasks()[0]);
  });

  it("a simulated step adds a task and its feed entry", async () => {
    await rootWithTask("Pay rent");
    await act(() => panel().onSimulateAiActivity());
    expect(storedTasks().map((t) => [t.title, t.priority])).toContainEqual(["Draft API changelog notes", "P1"]);
    expect(panel().aiActivities[0]).toMatchObject({
      kind: "created",
      sourceApp: "MCP",
      title: "Draft API changelog notes",
    });
    expect(panel().activeAiRibbon?.id).toBe(panel().aiActivities[0].id);
  });
});

describe("presentation do-not-disturb", () => {
  it("turns on at once from the panel's toggle and off again", async () => {
    await rootWithTask("Pay rent");
    await act(() => panel().onTogglePresentationDnd());
    expect(panel().presentationDnd).toBe(true);
    await act(() => panel().onTogglePresentationDnd());
    expect(panel().presentationDnd).toBe(false);
  });
});
