import { StrictMode } from "react";
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { installFakeShell, type FakeShell } from "../testing/fakeShell";
import { testSnapshot } from "../testing/snapshots";
import AppRoot from "./AppRoot";
import { ONBOARDING_FLAG_KEY } from "./onboarding";

// The views are fetched lazily; load them once up front, so that the tests time the page, not the import.
beforeAll(() => Promise.all([import("../MainPanel/MainPanel"), import("../CapsuleView/CapsuleView")]), 30_000);

beforeEach(() => {
  window.localStorage.clear();
  window.localStorage.setItem(ONBOARDING_FLAG_KEY, "1");
});

let shell: FakeShell;

afterEach(() => {
  cleanup();
  shell.remove();
});

describe("inside the desktop shell", () => {
  it("reloads on the task, settings and mode events, not on the flag events, and stops listening when it goes", async () => {
    shell = installFakeShell();
    const view = render(
      <StrictMode>
        <AppRoot />
      </StrictMode>,
    );
    await screen.findByTestId("main-panel");
    await waitFor(() => expect(shell.count("plugin:event|listen")).toBeGreaterThanOrEqual(8));
    const loads = () => shell.count("get_snapshot");

    for (const name of ["tasks-updated", "settings-updated", "window-mode-changed"]) {
      const before = loads();
      await act(async () => shell.dispatch(name, null));
      await waitFor(() => expect(loads()).toBe(before + 1));
    }

    const before = loads();
    await act(async () => {
      shell.dispatch("click-through-changed", true);
      shell.dispatch("presentation-dnd-changed", true);
    });
    expect(loads()).toBe(before);

    await act(async () => shell.dispatch("ai-activity", { kind: "created" }));
    await waitFor(() => expect(loads()).toBe(before + 1));
    expect(window.localStorage.getItem("orvane_dev_tasks")).toBeNull();

    view.unmount();
    await waitFor(() => expect(shell.count("plugin:event|unlisten")).toBe(shell.count("plugin:event|listen")));
    expect(shell.calls.find((c) => c.cmd === "get_snapshot")?.args).toEqual({
      logicalToday: expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/),
    });
    // The whole panel mounts here; a loaded machine needs more than the default 5 s for it.
  }, 15_000);

  it("answers an agent's batch, one event per task, with two reloads rather than one per event", async () => {
    shell = installFakeShell();
    render(<AppRoot />);
    await screen.findByTestId("main-panel");
    await waitFor(() => expect(shell.count("plugin:event|listen")).toBeGreaterThanOrEqual(8));
    const before = shell.count("get_snapshot");
    await act(async () => {
      shell.dispatch("tasks-updated", null);
      for (let i = 0; i < 500; i++) {
        shell.dispatch("ai-activity", { kind: "created", taskId: `t${i}`, title: `Task ${i}` });
      }
    });
    await waitFor(() => expect(shell.count("get_snapshot")).toBe(before + 2));
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(shell.count("get_snapshot")).toBe(before + 2);
  }, 15_000);

  // The mode shortcut and the tray switch the window natively: the window has the capsule's
  // shape when the page hears of it, and the native side shows none of the page until the page
  // says it has drawn the capsule there. The page must not wait for its reload to show it, nor
  // say so before it has drawn the capsule in the new viewport.
  it("shows the view of a mode switched natively at once and reports it drawn once the window has the new shape", async () => {
    let slow = false;
    const pending: (() => void)[] = [];
    shell = installFakeShell({
      main_view_drawn: () => null,
      get_snapshot: (args) =>
        slow
          ? new Promise((done) => pending.push(() => done(testSnapshot({}, { language: "en", windowMode: "capsule" }))))
          : { ...testSnapshot({}, { language: "en" }), logicalToday: String(args.logicalToday) },
    });
    const drawn = (mode: string) =>
      shell.calls.filter((c) => c.cmd === "main_view_drawn" && c.args.mode === mode).length;
    render(<AppRoot />);
    await screen.findByTestId("main-panel");
    await waitFor(() => expect(shell.count("plugin:event|listen")).toBeGreaterThanOrEqual(8));

    slow = true;
    await act(async () => shell.dispatch("window-mode-changed", "capsule"));
    expect(screen.getByTestId("capsule-view")).toBeTruthy();
    expect(screen.queryByTestId("main-panel")).toBeNull();
    expect(pending.length).toBeGreaterThan(0);

    // Frames pass in the old viewport: the capsule is not drawn for its shape yet.
    await act(() => new Promise((done) => setTimeout(done, 150)));
    expect(drawn("capsule")).toBe(0);
    const viewport = (window as unknown as { happyDOM: { setViewport: (size: object) => void } }).happyDOM;
    const before = { width: window.innerWidth, height: window.innerHeight };
    try {
      await act(async () => viewport.setViewport({ width: 280, height: 34 }));
      await waitFor(() => expect(drawn("capsule")).toBe(1));
      await act(async () => pending.forEach((answer) => answer()));
      expect(screen.getByTestId("capsule-view")).toBeTruthy();
    } finally {
      viewport.setViewport(before);
    }
  });

  // The page's own switch: the native side answers once it has asked for the new shape, and the
  // page's viewport follows later. The new view is not reported drawn before then.
  it("reports the view of its own switch drawn only once the viewport is the new shape's", async () => {
    let stored = "panel";
    shell = installFakeShell({
      main_view_drawn: () => null,
      get_snapshot: (args) => ({
        ...testSnapshot({}, { language: "en", windowMode: stored }),
        logicalToday: String(args.logicalToday),
      }),
      set_window_mode: (args) => {
        stored = String(args.mode);
        shell.dispatch("window-mode-changed", stored);
        return stored;
      },
    });
    render(<AppRoot />);
    await screen.findByTestId("main-panel");
    await waitFor(() => expect(shell.count("plugin:event|listen")).toBeGreaterThanOrEqual(8));
    // The panel drawn at the start is reported too; what counts comes after the switch.
    await act(() => new Promise((done) => setTimeout(done, 100)));
    const earlier = shell.calls.length;
    const drawn = () =>
      shell.calls
        .slice(earlier)
        .filter((c) => c.cmd === "main_view_drawn")
        .map((c) => c.args.mode);

    await act(async () => screen.getByTitle("Collapse to Capsule").click());
    await screen.findByTestId("capsule-view", {}, { timeout: 3000 });
    await act(() => new Promise((done) => setTimeout(done, 150)));
    expect(drawn()).toEqual([]);
    const viewport = (window as unknown as { happyDOM: { setViewport: (size: object) => void } }).happyDOM;
    const before = { width: window.innerWidth, height: window.innerHeight };
    try {
      await act(async () => viewport.setViewport({ width: 280, height: 34 }));
      await waitFor(() => expect(drawn()).toEqual(["capsule"]));
    } finally {
      viewport.setViewport(before);
    }
  });
});
