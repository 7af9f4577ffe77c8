import { StrictMode } from "react";
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { installFakeShell, type FakeShell } from "../testing/fakeShell";
import AppRoot from "./AppRoot";
import { ONBOARDING_FLAG_KEY } from "./onboarding";

// The panel is fetched lazily; load it once up front, so that the tests time the page, not the import.
beforeAll(() => import("../MainPanel/MainPanel"), 30_000);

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
});
