import { StrictMode } from "react";
import { act, cleanup, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { testSnapshot } from "../testing/snapshots";
import AppRoot from "./AppRoot";
import { ONBOARDING_FLAG_KEY } from "./onboarding";

interface FakeShell {
  calls: { cmd: string; args: Record<string, unknown> }[];
  dispatch: (name: string, payload: unknown) => void;
}

/** A desktop shell of the page's own: answers the bridge's messages from a fixed snapshot. */
function installShell(): FakeShell {
  const snapshot = testSnapshot({}, { language: "en" });
  const calls: FakeShell["calls"] = [];
  let nextEventId = 1;
  const answers: Record<string, () => unknown> = {
    get_snapshot: () => ({ ...snapshot, logicalToday: String(calls.at(-1)?.args.logicalToday) }),
    "plugin:event|listen": () => nextEventId++,
    "plugin:event|unlisten": () => null,
  };
  const host: { label: string; dispatch?: (name: string, json: string) => void } = { label: "main" };
  Object.assign(window, {
    __ORVANE__: host,
    webkit: {
      messageHandlers: {
        orvane: {
          postMessage: async (message: string) => {
            const { cmd, args } = JSON.parse(message) as { cmd: string; args: Record<string, unknown> };
            calls.push({ cmd, args });
            const answer = answers[cmd];
            return JSON.stringify(answer ? { ok: true, value: answer() } : { ok: false, error: `Command ${cmd} not found` });
          },
        },
      },
    },
  });
  return { calls, dispatch: (name, payload) => host.dispatch?.(name, JSON.stringify(payload)) };
}

const count = (shell: FakeShell, cmd: string) => shell.calls.filter((c) => c.cmd === cmd).length;

beforeEach(() => {
  window.localStorage.clear();
  window.localStorage.setItem(ONBOARDING_FLAG_KEY, "1");
});

afterEach(() => {
  cleanup();
  delete (window as { __ORVANE__?: unknown }).__ORVANE__;
  delete (window as { webkit?: unknown }).webkit;
});

describe("inside the desktop shell", () => {
  it("reloads on the task, settings and mode events, not on the flag events, and stops listening when it goes", async () => {
    const shell = installShell();
    const view = render(
      <StrictMode>
        <AppRoot />
      </StrictMode>,
    );
    await screen.findByTestId("plain-panel");
    await waitFor(() => expect(count(shell, "plugin:event|listen")).toBeGreaterThanOrEqual(8));
    const loads = () => count(shell, "get_snapshot");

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
    await waitFor(() => expect(count(shell, "plugin:event|unlisten")).toBe(count(shell, "plugin:event|listen")));
    expect(shell.calls.find((c) => c.cmd === "get_snapshot")?.args).toEqual({ logicalToday: expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/) });
  });
});
