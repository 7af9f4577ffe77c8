import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ReminderPopupPayload } from "../records";
import { installFakeShell, type CommandAnswers, type FakeShell } from "../testing/fakeShell";
import { testSnapshot } from "../testing/snapshots";
import ReminderPopupWindow from "./ReminderPopupWindow";

let shell: FakeShell;

const taskAlert: ReminderPopupPayload = {
  kind: "task",
  id: "alert-1",
  title: "Ship the build",
  subtitle: "Urgent Task Due Soon",
  taskId: "t1",
  isPreview: false,
  dockEdge: null,
};
const periodic: ReminderPopupPayload = {
  kind: "periodic",
  id: "rule-1",
  title: "Stand up and hydrate",
  subtitle: "",
  taskId: null,
  isPreview: false,
};

/** Lets the bridge's promises and the page's effects run, then moves the clock on. */
async function advance(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

async function open(answers: CommandAnswers = {}) {
  shell = installFakeShell(
    {
      get_reminder_popup: () => null,
      hide_reminder_popup: () => null,
      handle_reminder_popup_action: () => null,
      save_reminder_popup_position: () => null,
      "plugin:window|start_dragging": () => null,
      ...answers,
    },
    "reminder-popup",
  );
  render(<ReminderPopupWindow />);
  await advance();
}

const actions = () => shell.calls.filter((c) => c.cmd === "handle_reminder_popup_action").map((c) => c.args);
const send = async (payload: ReminderPopupPayload) => {
  await act(async () => shell.dispatch("reminder-popup-data", payload));
};

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  shell.remove();
  vi.useRealTimers();
});

describe("ReminderPopupWindow", () => {
  it.each([
    ["a task with its task", taskAlert, ["Focus", "+1h", "Got it"]],
    ["a task without a task id", { ...taskAlert, taskId: null }, ["Got it"]],
    ["a periodic reminder", periodic, ["Got it", "+10m"]],
  ])("offers the buttons of %s", async (_name, payload, names) => {
    await open();
    await send(payload);
    expect(screen.getAllByRole("button").map((b) => b.getAttribute("aria-label") ?? b.textContent)).toEqual(names);
  });

  it("pulls the stored payload at start and takes its settings: language and the logical today sent with actions", async () => {
    await open({
      get_reminder_popup: () => taskAlert,
      get_snapshot: () => testSnapshot({ logicalToday: "2025-03-06" }),
    });
    expect(screen.getByTestId("reminder-card").getAttribute("title")).toBe("Urgent Task Due Soon · Ship the build");
    expect(screen.getByTestId("reminder-card").getAttribute("data-dock-edge")).toBe("none");
    fireEvent.click(screen.getByRole("button", { name: "Focus" }));
    await advance(179);
    expect(actions()).toEqual([]);
    await advance(1);
    expect(actions()).toEqual([
      { action: "focus_task", kind: "task", id: "alert-1", taskId: "t1", isPreview: false, logicalToday: "2025-03-06" },
    ]);
    expect(shell.count("hide_reminder_popup")).toBe(0);
  });

  it("shows a doubled payload once, and the same payload 200 ms later restarts the rail", async () => {
    await open();
    const preview = { ...periodic, isPreview: true, dockEdge: "left" };
    await send(preview);
    const firstRail = screen.getByTestId("reminder-rail");
    await advance(40);
    await send(preview);
    expect(screen.getByTestId("reminder-rail")).toBe(firstRail);
    expect(screen.getByTestId("reminder-card").className).toContain("ov-undock-spring");
    await advance(200);
    await send(preview);
    expect(screen.getByTestId("reminder-rail")).not.toBe(firstRail);
    // The close follows the last start: 5 s after it, not after the first.
    await advance(4900);
    expect(shell.count("hide_reminder_popup")).toBe(0);
    await advance(280);
    expect(shell.count("hide_reminder_popup")).toBe(1);
    expect(actions()).toEqual([]);
  });

  it("closes a preview by itself after 5 s without an action; a live card stays", async () => {
    await open();
    await send({ ...taskAlert, isPreview: true });
    expect(screen.getByTestId("reminder-page").className).toContain("is-preview");
    expect(screen.getByTestId("reminder-rail").getAttribute("style")).toContain("--toast-duration: 5000ms");
    await advance(5000);
    expect(screen.getByTestId("reminder-card").className).toContain("ov-preview-exit");
    await advance(180);
    expect(shell.count("hide_reminder_popup")).toBe(1);
    expect(actions()).toEqual([]);

    await send(taskAlert);
    expect(screen.queryByTestId("reminder-rail")).toBeNull();
    await advance(60000);
    expect(screen.getByTestId("reminder-card").className).not.toContain("ov-preview-exit");
  });

  it("sends one action for two quick presses, and Escape dismisses", async () => {
    await open();
    await send(periodic);
    fireEvent.click(screen.getByRole("button", { name: "+10m" }));
    await advance(50);
    fireEvent.click(screen.getByRole("button", { name: "+10m" }));
    fireEvent.keyDown(window, { key: "Escape" });
    await advance(400);
    expect(actions().map((a) => a.action)).toEqual(["snooze_10m"]);

    await send({ ...periodic, id: "rule-2" });
    fireEvent.keyDown(window, { key: "Escape" });
    await advance(180);
    expect(actions().map((a) => [a.action, a.id])).toEqual([
      ["snooze_10m", "rule-1"],
      ["dismiss", "rule-2"],
    ]);
  });

  it("a new payload during the exit ends it and shows the new one", async () => {
    await open();
    await send(periodic);
    fireEvent.click(screen.getByRole("button", { name: "Got it" }));
    await advance(100);
    await send(taskAlert);
    await advance(500);
    expect(actions()).toEqual([]);
    expect(screen.getByTestId("reminder-card").className).toContain("is-task");
    expect(screen.getByTestId("reminder-card").className).not.toContain("ov-preview-exit");
  });

  it("drags a live card and saves its place; buttons and previews do not drag", async () => {
    await open();
    await send(taskAlert);
    fireEvent.mouseDown(screen.getByRole("button", { name: "+1h" }));
    fireEvent.mouseDown(screen.getByTestId("reminder-card"), { button: 2 });
    await advance();
    expect(shell.count("plugin:window|start_dragging")).toBe(0);
    fireEvent.mouseDown(screen.getByTestId("reminder-card"), { button: 0 });
    await advance();
    expect(shell.count("plugin:window|start_dragging")).toBe(1);
    expect(shell.count("save_reminder_popup_position")).toBe(1);

    await send({ ...periodic, isPreview: true });
    fireEvent.mouseDown(screen.getByTestId("reminder-card"), { button: 0 });
    await advance();
    expect(shell.count("plugin:window|start_dragging")).toBe(1);
  });

  it("ignores failed calls and shows Chinese texts from the settings", async () => {
    await open({
      get_snapshot: () => testSnapshot({}, { language: "zh-CN", capsuleOpacity: 0.6 }),
      handle_reminder_popup_action: () => {
        throw new Error("unreachable");
      },
    });
    await send(periodic);
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["知道了", "+10m"]);
    expect(screen.getByRole("button", { name: "+10m" }).getAttribute("title")).toBe("延后 10 分钟");
    expect(document.documentElement.style.getPropertyValue("--capsule-hover-opacity")).toBe("0.72");
    fireEvent.click(screen.getByRole("button", { name: "知道了" }));
    await advance(180);
    expect(actions()).toHaveLength(1);
  });
});
