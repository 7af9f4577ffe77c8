import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const bridge = vi.hoisted(() => ({
  native: false,
  invoke: vi.fn<(command: string, args?: Record<string, unknown>) => Promise<unknown>>(),
  startDragging: vi.fn(async () => undefined),
}));

vi.mock("./nativeBridge", () => ({
  isNativeShell: () => bridge.native,
  invoke: bridge.invoke,
  startDragging: bridge.startDragging,
}));

import { BackendApi } from "./backendApi";

beforeEach(() => {
  window.localStorage.clear();
  bridge.invoke.mockReset();
  bridge.native = false;
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("inside the shell", () => {
  beforeEach(() => {
    bridge.native = true;
  });

  it("sends the argument keys the commands expect, nulls included", async () => {
    bridge.invoke.mockResolvedValue("ok");
    await BackendApi.setFocusState("t1", "waiting");
    await BackendApi.setCapsuleLayout(4, 8);
    await BackendApi.handleReminderPopupAction(
      "defer_1h",
      { kind: "task", id: "a1", taskId: "t1", isPreview: false },
      "2025-03-07",
    );
    await BackendApi.rolloverTasks("move_all", ["a", "b"], "2025-03-07");
    expect(bridge.invoke.mock.calls).toEqual([
      ["set_focus_state", { id: "t1", focusState: "waiting", attentionMessage: null }],
      ["set_capsule_layout", { width: null, topExtra: 4, bottomExtra: 8 }],
      [
        "handle_reminder_popup_action",
        { action: "defer_1h", kind: "task", id: "a1", taskId: "t1", isPreview: false, logicalToday: "2025-03-07" },
      ],
      ["rollover_tasks", { action: "move_all", ids: ["a", "b"], logicalToday: "2025-03-07" }],
    ]);
  });

  it.each([
    ["bottom", "bottom"],
    ["top", "top"],
    ["Bottom", "top"],
    [null, "top"],
  ])("capsule layout answer %s reads as %s", async (answer, expected) => {
    bridge.invoke.mockResolvedValue(answer);
    expect(await BackendApi.setCapsuleLayout(0, 0, 280)).toBe(expected);
  });

  it("passes command errors through unchanged, except for history and clipboard", async () => {
    bridge.invoke.mockRejectedValue("db lock poisoned");
    await expect(BackendApi.toggleFocus("t1")).rejects.toBe("db lock poisoned");
    expect(await BackendApi.getHistoryTasks()).toEqual([]);
    vi.stubGlobal("navigator", { clipboard: { readText: async () => "from the page" } });
    expect(await BackendApi.readClipboardText()).toBe("from the page");
    vi.stubGlobal("navigator", { clipboard: { readText: async () => Promise.reject(new Error("denied")) } });
    expect(await BackendApi.readClipboardText()).toBe("");
  });

  it("sends a share image as the Base64 after the data URL's comma", async () => {
    bridge.invoke.mockResolvedValue("/tmp/share.png");
    const saved = await BackendApi.saveShareImage(
      new Blob([new Uint8Array([1, 2, 3])], { type: "image/png" }),
      "share.png",
    );
    expect(saved).toBe("/tmp/share.png");
    expect(bridge.invoke).toHaveBeenCalledWith("save_share_image", { bytesBase64: "AQID", defaultName: "share.png" });
  });
});

describe("in a browser", () => {
  it("needs no native side", async () => {
    expect(await BackendApi.getReminderPopup()).toBeNull();
    expect(await BackendApi.importFromFile()).toBe(0);
    expect(await BackendApi.jumpToSourceWindow("x")).toBe("Preview");
    expect(await BackendApi.setCapsuleLayout(1, 2, 3)).toBe("top");
    expect(await BackendApi.setCapsuleCollapsed(true)).toBe(true);
    expect(await BackendApi.setClickThrough(true)).toBe(true);
    expect(await BackendApi.getCapsulePreviewData()).toBeNull();
    expect(bridge.invoke).not.toHaveBeenCalled();
  });

  it("works on the local-storage store and rejects with its rules", async () => {
    const today = BackendApi.getDefaultLogicalToday();
    const task = await BackendApi.createTask({ title: "Preview task", scheduledDate: today });
    const snapshot = await BackendApi.getSnapshot(today);
    expect(snapshot.todayTasks.map((t) => t.id)).toEqual([task.id]);
    expect((await BackendApi.getHistoryTasks(365)).length).toBe(1);
    await expect(BackendApi.toggleComplete("missing")).rejects.toThrow("Task not found");
    await expect(BackendApi.createTask({ title: " ", scheduledDate: today })).rejects.toThrow("任务标题不能为空");
  });
});
