// A desktop shell of the tests' own: answers the page's bridge messages from a table of
// commands, records every call and sends events as the native side does.
import { testSnapshot } from "./snapshots";

export interface FakeShell {
  calls: { cmd: string; args: Record<string, unknown> }[];
  /** Sends a native event to every listener of the page. */
  dispatch: (name: string, payload: unknown) => void;
  /** The event names the page has asked to listen to, in order. */
  listened: () => string[];
  count: (cmd: string) => number;
  remove: () => void;
}

export type CommandAnswers = Record<string, (args: Record<string, unknown>) => unknown>;

/** Installs the shell for window `label`; commands without an answer fail as the native side's do. */
export function installFakeShell(answers: CommandAnswers = {}, label = "main"): FakeShell {
  const calls: FakeShell["calls"] = [];
  let nextEventId = 1;
  const snapshot = testSnapshot({}, { language: "en" });
  const table: CommandAnswers = {
    get_snapshot: (args) => ({ ...snapshot, logicalToday: String(args.logicalToday) }),
    "plugin:event|listen": () => nextEventId++,
    "plugin:event|unlisten": () => null,
    ...answers,
  };
  const host: { label: string; dispatch?: (name: string, json: string) => void } = { label };
  Object.assign(window, {
    __ORVANE__: host,
    webkit: {
      messageHandlers: {
        orvane: {
          postMessage: async (message: string) => {
            const { cmd, args } = JSON.parse(message) as { cmd: string; args: Record<string, unknown> };
            calls.push({ cmd, args });
            const answer = table[cmd];
            if (!answer) return JSON.stringify({ ok: false, error: `Command ${cmd} not found` });
            // An answer may be a promise, for commands that end later (a window drag).
            return JSON.stringify({ ok: true, value: (await answer(args)) ?? null });
          },
        },
      },
    },
  });
  return {
    calls,
    dispatch: (name, payload) => host.dispatch?.(name, JSON.stringify(payload)),
    listened: () => calls.filter((c) => c.cmd === "plugin:event|listen").map((c) => String(c.args.event)),
    count: (cmd) => calls.filter((c) => c.cmd === cmd).length,
    remove: () => {
      delete (window as { __ORVANE__?: unknown }).__ORVANE__;
      delete (window as { webkit?: unknown }).webkit;
    },
  };
}
