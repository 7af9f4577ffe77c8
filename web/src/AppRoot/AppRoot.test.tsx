import { StrictMode } from "react";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { BackendApi, type BackendApiClient } from "../lib/backendApi";
import { PREVIEW_TASKS_KEY } from "../lib/previewStore";
import type { Task } from "../records";
import AppRoot from "./AppRoot";
import { ONBOARDING_FLAG_KEY } from "./onboarding";

// The panel is fetched lazily; load it once up front, so that the tests time the page, not the import.
beforeAll(() => import("../MainPanel/MainPanel"), 30_000);

function storedTasks(): Task[] {
  return JSON.parse(window.localStorage.getItem(PREVIEW_TASKS_KEY) ?? "[]") as Task[];
}

function renderRoot(api: BackendApiClient = BackendApi) {
  return render(
    <StrictMode>
      <AppRoot api={api} />
    </StrictMode>,
  );
}

beforeEach(() => {
  window.localStorage.clear();
  // English pages whatever the test machine's language is.
  window.localStorage.setItem("orvane_dev_settings", JSON.stringify({ language: "en" }));
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("first run", () => {
  it("seeds the three guide tasks once, even under strict mode and after a reopen", async () => {
    const view = renderRoot();
    await waitFor(() => expect(screen.getAllByTestId("task-card")).toHaveLength(3));
    expect(
      storedTasks().map((t) => [t.priority, t.estimatedMin, t.recurrence, t.sourceApp, t.subtasks.length]),
    ).toEqual([
      ["P0", 15, null, "onboarding", 2],
      ["P2", 10, null, "onboarding", 0],
      ["P3", 5, "daily", "onboarding", 0],
    ]);
    expect(storedTasks()[2].title).toBe("Check this off, then open Trajectory to view your Islet Echo poster");
    expect(window.localStorage.getItem(ONBOARDING_FLAG_KEY)).toBe("1");

    view.unmount();
    renderRoot();
    await waitFor(() => expect(screen.getAllByTestId("task-card")).toHaveLength(3));
    expect(storedTasks()).toHaveLength(3);
    // Two full pages with the real panel, under strict mode: slower on a busy machine than one wait.
  }, 15_000);

  it("does not ask for a quick-capture shortcut that the system refused", async () => {
    const refusal = "极速录入 快捷键已被系统或其他应用占用 (Alt+Space is held by another client)";
    const api: BackendApiClient = {
      ...BackendApi,
      getShortcutStatus: async () => ({
        quickCapture: { shortcut: "Alt+Space", registered: false, error: refusal },
        clickThrough: { shortcut: "Alt+L", registered: true, error: null },
        toggleMode: { shortcut: "Alt+M", registered: true, error: null },
      }),
    };
    renderRoot(api);
    await waitFor(() => expect(screen.getAllByTestId("task-card")).toHaveLength(3));
    const title = storedTasks()[1].title;
    expect(title).toMatch(/^Press Ctrl\+K for Quick Capture here \(Alt \+ Space is taken/);
  }, 15_000);

  it("seeds nothing for a store that has only old completed tasks", async () => {
    const old = await BackendApi.createTask({ title: "Last year", scheduledDate: "2024-01-02" });
    await BackendApi.toggleComplete(old.id);
    renderRoot();
    await waitFor(() => expect(window.localStorage.getItem(ONBOARDING_FLAG_KEY)).toBe("1"));
    expect(storedTasks().map((t) => t.title)).toEqual(["Last year"]);
  });
});

describe("snapshot loading", () => {
  it("keeps the loading card through failed first loads and shows the panel on success", async () => {
    window.localStorage.setItem(ONBOARDING_FLAG_KEY, "1");
    let calls = 0;
    const api = {
      ...BackendApi,
      getSnapshot: (today: string) =>
        ++calls <= 3 ? Promise.reject("db lock poisoned") : BackendApi.getSnapshot(today),
    };
    render(<AppRoot api={api} />);
    expect(screen.getByText("Loading Velloran...")).toBeTruthy();
    await waitFor(() => expect(screen.getByTestId("main-panel")).toBeTruthy(), { timeout: 3000 });
    expect(calls).toBe(4);
  });

  it("shows the failure screen after the sixth attempt, and its retry starts a fresh series", async () => {
    let calls = 0;
    const api = { ...BackendApi, getSnapshot: () => (calls++, Promise.reject("open store: disk I/O error")) };
    render(<AppRoot api={api} />);
    await waitFor(() => expect(screen.getByText("open store: disk I/O error")).toBeTruthy(), { timeout: 8000 });
    expect(calls).toBe(6);
    expect(screen.getByText("Velloran failed to load")).toBeTruthy();
    fireEvent.click(screen.getByText("Retry"));
    expect(screen.getByText("Loading Velloran...")).toBeTruthy();
    await waitFor(() => expect(calls).toBe(8), { timeout: 1000 });
  }, 15_000);
});

describe("optimistic task actions", () => {
  it("shows a completion at once, puts it back on failure and shows the error for 3 s", async () => {
    window.localStorage.setItem(ONBOARDING_FLAG_KEY, "1");
    await BackendApi.createTask({ title: "Write report", scheduledDate: BackendApi.getDefaultLogicalToday() });
    let fail: (reason: unknown) => void = () => {};
    const api = {
      ...BackendApi,
      toggleComplete: () => new Promise<Task>((_resolve, reject) => (fail = reject)),
    };
    render(<AppRoot api={api} />);
    await screen.findByTestId("task-card");

    vi.useFakeTimers({ shouldAdvanceTime: true });
    fireEvent.click(screen.getByLabelText("Complete task"));
    // The card plays its completion, then the root shows the task done at once.
    await act(async () => {
      vi.advanceTimersByTime(380);
    });
    expect(screen.queryByTestId("task-card")).toBeNull();
    expect(screen.getByTestId("completed-toggle").textContent).toBe("Completed Today (1)");

    await act(async () => fail("任务不存在"));
    expect(screen.getByTestId("task-card")).toBeTruthy();
    expect(screen.queryByTestId("completed-toggle")).toBeNull();
    expect(screen.getByRole("alert").textContent).toBe("任务不存在");
    expect(storedTasks()[0].status).toBe("pending");

    await act(async () => {
      vi.advanceTimersByTime(3000);
    });
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("offers an undo after a completion that reopens the task", async () => {
    window.localStorage.setItem(ONBOARDING_FLAG_KEY, "1");
    await BackendApi.createTask({ title: "Ship plan", scheduledDate: BackendApi.getDefaultLogicalToday() });
    render(<AppRoot />);
    fireEvent.click(await screen.findByLabelText("Complete task"));
    await waitFor(() => expect(storedTasks()[0].status).toBe("completed"));
    fireEvent.click(await screen.findByText("Undo"));
    await waitFor(() => expect(storedTasks()[0].status).toBe("pending"));
    await waitFor(() => expect(screen.getByTestId("task-card")).toBeTruthy());
  });
});
