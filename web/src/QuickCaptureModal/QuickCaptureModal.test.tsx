import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import QuickCaptureModal, { type CaptureModalResult, type QuickCaptureModalProps } from "./QuickCaptureModal";

const localInstant = (d: number, hh: number, mm = 0) => new Date(2025, 2, d, hh, mm).toISOString();

function show(over: Partial<QuickCaptureModalProps> = {}) {
  const captured: CaptureModalResult[] = [];
  const props: QuickCaptureModalProps = {
    open: true,
    locale: "zh-CN",
    rolloverHour: 4,
    logicalToday: "2025-03-07",
    shortcutLabel: "Alt+Space",
    onClose: vi.fn(),
    onCapture: vi.fn(async (result: CaptureModalResult) => {
      captured.push(result);
    }),
    ...over,
  };
  const view = render(<QuickCaptureModal {...props} />);
  const field = screen.getByRole("textbox") as HTMLInputElement;
  return {
    props,
    captured,
    field,
    rerender: (p: Partial<QuickCaptureModalProps>) => view.rerender(<QuickCaptureModal {...props} {...p} />),
  };
}

const type = (field: HTMLInputElement, text: string) => fireEvent.change(field, { target: { value: text } });

beforeEach(() => {
  // Friday 2025-03-07, 10:00.
  vi.useFakeTimers({ now: new Date(2025, 2, 7, 10), toFake: ["Date"] });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("QuickCaptureModal", () => {
  it("with tomorrow chosen moves a line for today to the next day at its clock time, but keeps a named day", async () => {
    const { field, captured } = show();
    fireEvent.click(screen.getByTestId("day-button"));
    expect(screen.getByTestId("day-button").textContent).toBe("明天");
    type(field, "站会 9:30");
    fireEvent.keyDown(field, { key: "Enter", shiftKey: true });
    await waitFor(() => expect(captured).toHaveLength(1));
    const [first] = captured;
    expect(first.scheduledDate).toBe("2025-03-08");
    expect([first.startAt, first.dueAt]).toContain(localInstant(8, 9, 30));
    await waitFor(() => expect(field.value).toBe(""));
    type(field, "下周一 站会");
    fireEvent.keyDown(field, { key: "Enter", shiftKey: true });
    await waitFor(() => expect(captured).toHaveLength(2));
    expect(captured[1]).toMatchObject({ title: "站会", scheduledDate: "2025-03-10" });
  });

  it("cycles the repeat through the kinds, and a parsed weekly shows through again", () => {
    const { field } = show({ locale: "en" });
    const repeat = screen.getByTestId("repeat-button");
    const seen = [repeat.textContent];
    for (let i = 0; i < 4; i++) {
      fireEvent.click(repeat);
      seen.push(repeat.textContent);
    }
    expect(seen).toEqual(["Repeat", "Daily", "Weekdays", "Weekly", "Repeat"]);
    type(field, "sync weekly");
    expect(repeat.textContent).toBe("Weekly");
    fireEvent.click(repeat);
    expect(repeat.textContent).toBe("Weekly");
    expect(repeat.className).toContain("is-amber");
  });

  it("Enter hands the result over and closes with focus and day reset; Shift+Enter stays and counts", async () => {
    const { field, captured, props } = show({ locale: "en" });
    fireEvent.click(screen.getByRole("switch", { name: "Focus" }));
    fireEvent.click(screen.getByRole("button", { name: "P1" }));
    type(field, "write memo 30m");
    fireEvent.keyDown(field, { key: "Enter", shiftKey: true });
    await waitFor(() => expect(screen.getByTestId("saved-count").textContent).toBe("+1"));
    expect(props.onClose).not.toHaveBeenCalled();
    expect(captured[0]).toEqual({
      title: "write memo",
      priority: "P1",
      estimatedMin: 30,
      startAt: null,
      dueAt: null,
      scheduledDate: "2025-03-07",
      recurrence: null,
      focusImmediately: true,
    });
    // The save cleared the clicked priority.
    expect(screen.getByRole("button", { name: "P2" }).getAttribute("aria-pressed")).toBe("true");
    type(field, "second");
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(props.onClose).toHaveBeenCalledTimes(1));
    expect(captured[1].focusImmediately).toBe(true);
    expect(screen.getByRole("switch", { name: "Focus" }).getAttribute("aria-checked")).toBe("false");
  });

  it("keeps the line when the panel could not create the task, and ignores Enter of an input method", async () => {
    const onCapture = vi.fn(() => Promise.reject(new Error("任务标题不能为空")));
    const { field, props } = show({ onCapture });
    type(field, "保留我");
    fireEvent.compositionStart(field);
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.compositionEnd(field);
    expect(onCapture).not.toHaveBeenCalled();
    await act(async () => {
      await new Promise((done) => setTimeout(done, 40));
    });
    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(onCapture).toHaveBeenCalledTimes(1));
    await act(async () => {});
    expect(field.value).toBe("保留我");
    expect(props.onClose).not.toHaveBeenCalled();
  });

  it("closes on Escape, the close button and a press on the backdrop; renders nothing while closed and counts anew on reopening", async () => {
    const { field, props, rerender } = show();
    fireEvent.keyDown(field, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "关闭" }));
    fireEvent.mouseDown(screen.getByTestId("modal-backdrop"));
    fireEvent.mouseDown(screen.getByRole("dialog"));
    expect(props.onClose).toHaveBeenCalledTimes(3);
    expect(screen.getByTitle("全局快速录入快捷键（可在设置中修改）")).toBeTruthy();

    type(field, "一");
    fireEvent.keyDown(field, { key: "Enter", shiftKey: true });
    await waitFor(() => expect(screen.getByTestId("saved-count")).toBeTruthy());
    rerender({ open: false });
    expect(screen.queryByRole("dialog")).toBeNull();
    rerender({ open: true, shortcutLabel: null });
    expect(screen.queryByTestId("saved-count")).toBeNull();
    expect(screen.queryByTitle("全局快速录入快捷键（可在设置中修改）")).toBeNull();
  });
});
