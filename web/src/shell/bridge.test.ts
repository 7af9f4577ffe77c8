import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { invokeNative, isNativeShell, listen, windowLabel } from "./bridge";
import { confirm } from "./dialog";
import { currentWindow } from "./window";

type Posted = { cmd: string; args: Record<string, unknown> };

// A stand-in for the native side: answers in the wire form of the shell.
function installShell(answer: (call: Posted) => { ok: true; value: unknown } | { ok: false; error: string }) {
  const posted: Posted[] = [];
  const w = window as unknown as Record<string, unknown>;
  w.__ORVANE__ = { label: "main" };
  w.webkit = {
    messageHandlers: {
      orvane: {
        postMessage: async (message: string) => {
          const call = JSON.parse(message) as Posted;
          posted.push(call);
          return JSON.stringify(answer(call));
        },
      },
    },
  };
  const dispatch = (name: string, payload: string) =>
    (w.__ORVANE__ as { dispatch?: (n: string, p: string) => void }).dispatch?.(name, payload);
  return { posted, dispatch };
}

afterEach(() => {
  const w = window as unknown as Record<string, unknown>;
  delete w.__ORVANE__;
  delete w.webkit;
});

describe("outside the shell", () => {
  it("is not native and cannot call", async () => {
    expect(isNativeShell()).toBe(false);
    expect(windowLabel()).toBeNull();
    await expect(invokeNative("get_settings")).rejects.toThrow("native bridge unavailable");
  });
});

describe("inside the shell", () => {
  let shell: ReturnType<typeof installShell>;
  beforeEach(() => {
    let id = 0;
    shell = installShell((call) => {
      if (call.cmd === "refuse") return { ok: false, error: "最多同时专注 4 项任务" };
      if (call.cmd === "plugin:event|listen") return { ok: true, value: ++id };
      if (call.cmd === "plugin:dialog|message") return { ok: true, value: "Ok" };
      return { ok: true, value: { echoed: call.args } };
    });
  });

  it("sends the arguments as given and passes results and error texts unchanged", async () => {
    expect(isNativeShell()).toBe(true);
    expect(windowLabel()).toBe("main");
    await expect(invokeNative("set_focus_state", { id: "a", attentionMessage: null })).resolves.toEqual({
      echoed: { id: "a", attentionMessage: null },
    });
    await expect(invokeNative("get_settings")).resolves.toEqual({ echoed: {} });
    // The rejection is the text itself, not an Error wrapping it.
    await expect(invokeNative("refuse")).rejects.toBe("最多同时专注 4 项任务");
  });

  it("delivers events to every listener of the name until it unlistens", async () => {
    const seen: unknown[] = [];
    const stop = await listen<{ n: number }>("ai-activity", (e) => seen.push(e.payload));
    await listen("ai-activity", () => {
      throw new Error("a failing listener");
    });
    await listen("tasks-updated", (e) => seen.push(["tasks", e.payload]));
    shell.dispatch("ai-activity", '{"n":1}');
    shell.dispatch("tasks-updated", "null");
    stop();
    stop();
    shell.dispatch("ai-activity", '{"n":2}');
    expect(seen).toEqual([{ n: 1 }, ["tasks", null]]);
    const cmds = shell.posted.map((p) => p.cmd);
    expect(cmds.filter((c) => c === "plugin:event|listen")).toHaveLength(3);
    expect(cmds.filter((c) => c === "plugin:event|unlisten")).toHaveLength(1);
  });

  it("rejects a listen the window's grant refuses", async () => {
    shell = installShell(() => ({ ok: false, error: "Command plugin:event|listen not allowed by ACL" }));
    await expect(listen("tasks-updated", () => undefined)).rejects.toBe(
      "Command plugin:event|listen not allowed by ACL",
    );
  });

  it("names the built-in operations as the shell expects", async () => {
    await currentWindow().startDragging();
    await currentWindow().setSize(460, 680);
    expect(await confirm("Delete?")).toBe(true);
    expect(shell.posted.map((p) => [p.cmd, p.args])).toEqual([
      ["plugin:window|start_dragging", {}],
      ["plugin:window|set_size", { value: { width: 460, height: 680 } }],
      ["plugin:dialog|message", { message: "Delete?", title: null, kind: "info", buttons: "OkCancel" }],
    ]);
  });
});
