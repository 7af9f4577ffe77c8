import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CreateTaskInput, Snapshot } from "../records";
import { installFakeShell, type CommandAnswers, type FakeShell } from "../testing/fakeShell";
import { testSnapshot } from "../testing/snapshots";
import { testTask } from "../testing/tasks";
import QuickCaptureWindow from "./QuickCaptureWindow";

let shell: FakeShell;
let created: CreateTaskInput[];

/** 2025-03-07 (a Friday) at the given local time, in the tests' zone. */
const at = (hours: number, minutes = 0) => new Date(2025, 2, 7, hours, minutes);
const localInstant = (y: number, m: number, d: number, hh: number, mm = 0) =>
  new Date(y, m - 1, d, hh, mm).toISOString();

async function open(answers: CommandAnswers = {}, language = "en") {
  created = [];
  shell = installFakeShell(
    {
      get_snapshot: () => testSnapshot({}, { language }),
      read_clipboard_text: () => "",
      set_quick_capture_expanded: () => null,
      hide_quick_capture: () => null,
      toggle_focus: (args) => testTask(String(args.id)),
      create_task: (args) => {
        const input = args.input as CreateTaskInput;
        created.push(input);
        return testTask(`new-${created.length}`, { title: input.title });
      },
      ...answers,
    },
    "quick-capture",
  );
  render(<QuickCaptureWindow />);
  const field = await screen.findByRole("textbox");
  await waitFor(() => expect(shell.count("get_snapshot")).toBe(1));
  // The settings' language has been taken once the placeholder is in it.
  await waitFor(() => expect(field.getAttribute("placeholder")).toMatch(language === "en" ? /^Capture/ : /^记下/));
  return field as HTMLInputElement;
}

function type(field: HTMLInputElement, text: string) {
  fireEvent.change(field, { target: { value: text } });
  field.setSelectionRange(text.length, text.length);
}

/** Presses a key on the field; true when the page let the default action happen. */
const press = (field: HTMLElement, key: string, extra: Record<string, unknown> = {}) =>
  fireEvent.keyDown(field, { key, ...extra });

const chips = () =>
  Array.from(screen.queryByTestId("capture-chips")?.querySelectorAll("[data-kind]") ?? []).map((c) => c.textContent);
const calls = (cmd: string) => shell.calls.filter((c) => c.cmd === cmd).map((c) => c.args);

beforeEach(() => {
  vi.useFakeTimers({ now: at(10), toFake: ["Date"] });
});
afterEach(() => {
  cleanup();
  shell.remove();
  vi.useRealTimers();
});

describe("QuickCaptureWindow chips and keys", () => {
  it("shows chips for what was understood, and Backspace at the end cancels the last chip once", async () => {
    const field = await open({}, "zh-CN");
    type(field, "写报告 明天 30分钟");
    // Durations have no chip.
    expect(chips()).toEqual(["明天→明天"]);
    type(field, "写报告 明天");
    expect(press(field, "Backspace")).toBe(false);
    expect(field.value).toBe("写报告 明天");
    expect(chips()).toEqual([]);
    // Nothing left to cancel: the key deletes a character as usual.
    expect(press(field, "Backspace")).toBe(true);
    // With the caret elsewhere a chip is never cancelled.
    type(field, "写报告 后天");
    field.setSelectionRange(2, 2);
    expect(press(field, "Backspace")).toBe(true);
    expect(chips()).toHaveLength(1);
    fireEvent.click(screen.getByTitle("点击或按 Backspace 取消此解析"));
    expect(chips()).toEqual([]);
  });

  it("a typed priority clears a clicked one, and a click rewrites a typed one in the text", async () => {
    const field = await open();
    type(field, "draft memo");
    fireEvent.click(screen.getByRole("button", { name: "P3" }));
    expect(screen.getByRole("button", { name: "P3" }).getAttribute("aria-pressed")).toBe("true");
    type(field, "draft memo !p1");
    expect(screen.getByRole("button", { name: "P1" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "P0" }));
    expect(field.value).toBe("draft memo P0");
    expect(screen.getByRole("button", { name: "P0" }).getAttribute("aria-pressed")).toBe("true");
    press(field, "Enter");
    await waitFor(() => expect(created).toHaveLength(1));
    expect(created[0]).toMatchObject({ title: "draft memo", priority: "P0" });
  });

  it("18:00 pressed twice on an empty line first adds the time, then takes it away", async () => {
    const field = await open();
    const six = screen.getByRole("button", { name: "18:00" });
    fireEvent.click(six);
    expect(field.value).toBe("18:00 ");
    expect(six.getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(six);
    expect(field.value).toBe("");
    type(field, "call Ann 15:00");
    fireEvent.click(six);
    expect(field.value).toBe("call Ann 18:00");
  });

  it.each([
    ["Enter", {}, { hides: true, focuses: false }],
    ["Ctrl+Enter", { ctrlKey: true }, { hides: true, focuses: true }],
    ["Cmd+Enter", { metaKey: true }, { hides: true, focuses: true }],
    ["Shift+Enter", { shiftKey: true }, { hides: false, focuses: false }],
  ])("%s saves the line", async (_name, modifiers, { hides, focuses }) => {
    const field = await open();
    type(field, "water plants");
    press(field, "Enter", modifiers);
    await waitFor(() => expect(created).toHaveLength(1));
    await waitFor(() => expect(field.value).toBe(""));
    expect(shell.count("hide_quick_capture")).toBe(hides ? 1 : 0);
    expect(calls("toggle_focus")).toEqual(focuses ? [{ id: "new-1" }] : []);
    expect(calls("set_quick_capture_expanded").at(-1)).toEqual({ expanded: false });
    if (!hides) expect(screen.getByTestId("saved-count").textContent).toBe("+1");
  });

  it("ignores Enter during and just after an input-method composition", async () => {
    const field = await open();
    type(field, "开会");
    fireEvent.compositionStart(field);
    press(field, "Enter");
    fireEvent.compositionEnd(field);
    press(field, "Enter");
    press(field, "Enter", { isComposing: true });
    press(field, "Enter", { keyCode: 229 });
    press(field, "Process");
    await act(async () => {});
    expect(created).toEqual([]);
    await act(async () => {
      await new Promise((done) => setTimeout(done, 40));
    });
    press(field, "Enter");
    await waitFor(() => expect(created).toHaveLength(1));
  });

  it("Escape empties the form, collapses and hides the window", async () => {
    const field = await open();
    type(field, "something");
    fireEvent.click(screen.getByTestId("time-range-button"));
    expect(calls("set_quick_capture_expanded")).toEqual([{ expanded: true }]);
    press(field, "Escape");
    expect(field.value).toBe("");
    await waitFor(() => expect(shell.count("hide_quick_capture")).toBe(1));
    expect(calls("set_quick_capture_expanded").at(-1)).toEqual({ expanded: false });
  });

  it("refuses the same title twice within 3 s, and saves it again afterwards", async () => {
    const field = await open();
    type(field, "stretch");
    press(field, "Enter", { shiftKey: true });
    await waitFor(() => expect(screen.getByTestId("saved-count").textContent).toBe("+1"));
    type(field, "stretch");
    press(field, "Enter", { shiftKey: true });
    expect(await screen.findByRole("status")).toHaveProperty(
      "textContent",
      "Duplicate task submitted within 3 seconds",
    );
    vi.setSystemTime(at(10, 0).getTime() + 3001);
    press(field, "Enter", { shiftKey: true });
    await waitFor(() => expect(created).toHaveLength(2));
    await waitFor(() => expect(screen.getByTestId("saved-count").textContent).toBe("+2"));
  });

  it("offers to move a passed time to tomorrow, saves it there, and withdraws the offer on typing", async () => {
    vi.setSystemTime(at(20));
    const field = await open();
    type(field, "hand in report 18:00");
    const offer = screen.getByRole("button", { name: "Passed — move to Tomorrow 18:00" });
    fireEvent.click(offer);
    expect(screen.queryByRole("button", { name: /Passed/ })).toBeNull();
    expect(screen.getByTestId("time-range-button").textContent).toBe("Tomorrow 18:00");
    type(field, "hand in report  18:00");
    expect(screen.getByRole("button", { name: /Passed/ })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /Passed/ }));
    press(field, "Enter");
    await waitFor(() => expect(created).toHaveLength(1));
    expect(created[0]).toMatchObject({ scheduledDate: "2025-03-08", dueAt: localInstant(2025, 3, 8, 18) });
  });

  it("offers the clipboard's link as a note, attached by Tab and saved with the task", async () => {
    const field = await open({ read_clipboard_text: () => "https://example.com/issue/42" });
    const offer = await screen.findByRole("button", { name: /Clipboard link: https:\/\/example.com\/issue\/42/ });
    expect(offer).toBeTruthy();
    type(field, "fix issue");
    expect(press(field, "Tab")).toBe(false);
    expect(screen.getByTestId("attached-note").textContent).toBe("Note: https://example.com/issue/42");
    // With a note attached Tab moves on as usual.
    expect(press(field, "Tab")).toBe(true);
    press(field, "Enter");
    await waitFor(() => expect(created).toHaveLength(1));
    expect(created[0].notes).toBe("https://example.com/issue/42");
  });

  it("starts anew at every opening: form, count, settings and clipboard", async () => {
    const field = await open();
    type(field, "one");
    press(field, "Enter", { shiftKey: true });
    await waitFor(() => expect(screen.getByTestId("saved-count")).toBeTruthy());
    type(field, "half typed");
    await act(async () => shell.dispatch("quick-capture-opened", null));
    expect(field.value).toBe("");
    expect(screen.queryByTestId("saved-count")).toBeNull();
    await waitFor(() => expect(shell.count("get_snapshot")).toBe(2));
    expect(shell.count("read_clipboard_text")).toBe(2);
  });
});

describe("QuickCaptureWindow focus now", () => {
  const focused = (id: string, running: boolean) =>
    testTask(id, { isFocused: true, focusStartedAt: running ? "2025-03-07T08:00:00.000Z" : null });

  function withToday(tasks: ReturnType<typeof testTask>[], extra: Partial<Snapshot> = {}) {
    return () => testSnapshot({ todayTasks: tasks, ...extra }, { language: "en" });
  }

  it("pauses today's running timers one by one, then focuses the new task", async () => {
    const field = await open({
      get_snapshot: withToday([focused("a", true), focused("b", false), focused("c", true)]),
    });
    type(field, "review PR");
    press(field, "Enter", { ctrlKey: true });
    await waitFor(() => expect(shell.count("hide_quick_capture")).toBe(1));
    expect(calls("toggle_focus")).toEqual([{ id: "a" }, { id: "c" }, { id: "new-1" }]);
  });

  it("with four tasks already in focus saves the task, pauses nothing and says the slots are full", async () => {
    const four = [focused("a", true), focused("b", true), focused("c", false)];
    const field = await open({ get_snapshot: withToday(four, { rolloverTasks: [focused("old", true)] }) });
    type(field, "review PR");
    fireEvent.click(screen.getByRole("switch", { name: "Focus" }));
    press(field, "Enter");
    expect(await screen.findByRole("status")).toHaveProperty("textContent", "Saved, but 4/4 focus slots are full");
    expect(created).toHaveLength(1);
    expect(calls("toggle_focus")).toEqual([]);
    expect(shell.count("hide_quick_capture")).toBe(0);
    expect(field.value).toBe("");
  });

  it("resumes the paused timers when the new task cannot be focused", async () => {
    const field = await open({
      get_snapshot: withToday([focused("a", true)]),
      toggle_focus: (args) => {
        if (args.id === "new-1") throw new Error("refused");
        return testTask(String(args.id));
      },
    });
    type(field, "review PR");
    press(field, "Enter", { ctrlKey: true });
    expect(await screen.findByRole("status")).toHaveProperty("textContent", "Saved, but 4/4 focus slots are full");
    expect(calls("toggle_focus")).toEqual([{ id: "a" }, { id: "new-1" }, { id: "a" }]);
    expect(shell.count("hide_quick_capture")).toBe(0);
  });

  it("a failed creation leaves the form as it was, without a notice", async () => {
    const field = await open({
      create_task: () => {
        throw new Error("任务标题不能为空");
      },
    });
    type(field, "keep me");
    press(field, "Enter");
    await waitFor(() => expect(shell.count("create_task")).toBe(1));
    await act(async () => {});
    expect(field.value).toBe("keep me");
    expect(screen.queryByRole("status")).toBeNull();
    expect(shell.count("hide_quick_capture")).toBe(0);
  });
});
