// The pages' listeners against the native contract file: no page waits for an event the native
// side never sends. (The settings keys are checked beside the records, the store's texts are
// imported where they are used.)
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import ViewRouter from "../AppRoot/ViewRouter";
import { MAIN_PAGE_EVENTS } from "../AppRoot/useNativeEvents";
import { installFakeShell } from "../testing/fakeShell";
import { nativeContract } from "./nativeContract";

afterEach(() => {
  cleanup();
  window.history.replaceState(null, "", "/");
});

// Every page source, to find the event names written into `listen` and `useNativeEvent` calls.
const sources = import.meta.glob(["../**/*.{ts,tsx}", "!../**/*.test.{ts,tsx}", "!../testing/**"], {
  query: "?raw",
  import: "default",
  eager: true,
}) as Record<string, string>;

function namesWrittenIntoListeners(): Map<string, string> {
  const found = new Map<string, string>();
  const call = /\b(?:listen|useNativeEvent)\s*(?:<[^()]*?>)?\(\s*["'`]([^"'`]+)["'`]/g;
  for (const [file, text] of Object.entries(sources)) {
    for (const match of text.matchAll(call)) found.set(match[1], file);
  }
  return found;
}

describe("events", () => {
  it("every name the main page listens to is one the native side sends", () => {
    for (const name of MAIN_PAGE_EVENTS) expect(nativeContract.events, name).toContain(name);
  });

  it("every name written into a listener is one the native side sends", () => {
    const written = namesWrittenIntoListeners();
    expect(written.size).toBeGreaterThan(0);
    for (const [name, file] of written) expect(nativeContract.events, `${name} in ${file}`).toContain(name);
  });

  it.each(["", "?view=quick-capture", "?view=reminder-popup", "?view=capsule-preview"])(
    "every name the page %s asks the shell for is one the native side sends",
    async (search) => {
      window.history.replaceState(null, "", `/${search}`);
      const shell = installFakeShell({}, new URLSearchParams(search).get("view") ?? "main");
      try {
        render(<ViewRouter />);
        // Let lazily loaded views mount and register their listeners.
        for (let i = 0; i < 5; i++) await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
        for (const name of shell.listened()) expect(nativeContract.events, name).toContain(name);
      } finally {
        shell.remove();
      }
    },
  );
});

// The native commands the sources call, with the keys of the arguments they send: the command
// client's `call("name", { … }, preview)` and direct `invoke("name", { … })`. An argument object
// is read as written: its keys (shorthand or `key: value`).
function commandsCalledBySources(): { name: string; keys: string[]; file: string }[] {
  const found: { name: string; keys: string[]; file: string }[] = [];
  // A method call (`this.call("start_dragging")` of a window) is a built-in operation, not a command.
  const call = /(?<![.\w])(?:invoke|call)\s*(?:<[^()]*?>)?\(\s*"([a-z_]+)"\s*(?:,\s*(\{[^{}]*\}|undefined))?/g;
  for (const [file, text] of Object.entries(sources)) {
    for (const match of text.matchAll(call)) {
      const body = match[2]?.startsWith("{") ? match[2].slice(1, -1) : "";
      const keys = body
        .split(",")
        .map((part) => part.split(":")[0].trim())
        .filter((key) => key !== "" && !key.startsWith("..."));
      found.push({ name: match[1], keys, file });
    }
  }
  return found;
}

describe("commands", () => {
  const called = commandsCalledBySources();

  it("every command the pages call is a native command, with only the argument keys it reads", () => {
    expect(called.filter((c) => c.file.endsWith("lib/backendApi.ts")).length).toBeGreaterThan(40);
    for (const { name, keys, file } of called) {
      const reads = nativeContract.commands[name as keyof typeof nativeContract.commands] as
        readonly string[] | undefined;
      expect(reads, `${name} in ${file}`).toBeDefined();
      for (const key of keys) expect(reads, `${name} { ${key} } in ${file}`).toContain(key);
    }
  });
});
