import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import ExitRitualModal, { type ExitRitualModalProps } from "./ExitRitualModal";
import { runQuitSequence } from "./quitSequence";
import { wrapUpWords } from "./wrapUpWords";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("wrap-up words", () => {
  it.each([
    [4, "night", "夜深了，今天就到这里吧", "晚安，安心退出", "Good Night & Quit"],
    [5, "day", "暂别片刻，青屿待办为你守好进度", "安心收工", "Wrap Up & Quit"],
    [16, "day", "暂别片刻，青屿待办为你守好进度", "安心收工", "Wrap Up & Quit"],
    [17, "evening", "辛苦了，今日已可安心收工", "安心收工", "Wrap Up & Quit"],
    [20, "evening", "辛苦了，今日已可安心收工", "安心收工", "Wrap Up & Quit"],
    [21, "night", "夜深了，今天就到这里吧", "晚安，安心退出", "Good Night & Quit"],
    [0, "night", "夜深了，今天就到这里吧", "晚安，安心退出", "Good Night & Quit"],
  ])("at %s:00 the phase is %s", (hour, phase, headline, zhQuit, enQuit) => {
    const zh = wrapUpWords(hour, 0, 0, 0, "zh-CN");
    expect([zh.phase, zh.headline, zh.quitLabel]).toEqual([phase, headline, zhQuit]);
    expect(wrapUpWords(hour, 0, 0, 0, "en").quitLabel).toBe(enQuit);
  });

  it.each([
    [0, 0, 59, "Slow days count too. Leaving white space is part of a healthy rhythm."],
    [0, 0, 60, "Every focused minute leaves a gentle ripple forward. Give yourself credit for today."],
    [1, 3, 0, "Every focused minute leaves a gentle ripple forward. Give yourself credit for today."],
    [2, 0, 0, "Every task on today’s list is complete. You showed up with quiet steadiness."],
    [0, 2, 0, "Slow days count too. Leaving white space is part of a healthy rhythm."],
  ])("%s done, %s pending, %s s focused: the whisper", (done, pending, focused, whisper) => {
    expect(wrapUpWords(12, done, pending, focused, "en").whisper).toBe(whisper);
  });

  it.each([
    ["en", 1, "1 remaining task is safely saved for when you return."],
    ["en", 2, "2 remaining tasks are safely saved for when you return."],
    ["en", 0, "Everything is safely saved locally. See you next time."],
    ["zh-CN", 3, "剩余 3 项待办已为你妥善保留，明天见。"],
    ["zh-CN", 0, "所有记录均已安稳保存在本地，下一次专注再会。"],
  ])("%s with %s pending: the reassurance", (locale, pending, text) => {
    expect(wrapUpWords(12, 0, pending, 0, locale).reassurance).toBe(text);
  });
});

function show(over: Partial<ExitRitualModalProps> = {}) {
  const props: ExitRitualModalProps = {
    locale: "en",
    completedCount: 3,
    pendingCount: 1,
    todayFocusedSec: 5400,
    hasRunningFocus: true,
    onStay: vi.fn(),
    onSwitchToCapsule: vi.fn(),
    onConfirmQuit: vi.fn(() => Promise.resolve()),
    ...over,
  };
  render(<ExitRitualModal {...props} />);
  return props;
}

describe("ExitRitualModal", () => {
  it("shows the day's numbers and the words of the hour it opened at", () => {
    vi.useFakeTimers({ now: new Date(2025, 2, 7, 4, 59), toFake: ["Date"] });
    show({ locale: "zh-CN" });
    expect(screen.getByText("夜深了，今天就到这里吧")).toBeTruthy();
    expect(screen.getByTestId("wrap-done").textContent).toBe("3 项");
    expect(screen.getByTestId("wrap-focused").textContent).toBe("1h 30m");
    expect(screen.getByText("退出前会自动暂停并记录当前进行中的专注时长")).toBeTruthy();
    expect(screen.getByRole("button", { name: "晚安，安心退出" })).toBeTruthy();
    cleanup();
    vi.setSystemTime(new Date(2025, 2, 7, 17, 0));
    show({ hasRunningFocus: false });
    expect(screen.getByRole("dialog", { name: "Great work today, ready to wrap up?" })).toBeTruthy();
    expect(screen.getByTestId("wrap-done").textContent).toBe("3");
    expect(screen.queryByText(/Active focus timer/)).toBeNull();
  });

  it("calls the quit once for a double click, shows Saving... meanwhile, and is usable again after a failure", async () => {
    let fail: (e: Error) => void = () => {};
    const onConfirmQuit = vi.fn(() => new Promise<void>((_, reject) => (fail = reject)));
    vi.useFakeTimers({ now: new Date(2025, 2, 7, 10, 0), toFake: ["Date"] });
    show({ onConfirmQuit });
    const quit = screen.getByRole("button", { name: "Wrap Up & Quit" });
    fireEvent.click(quit);
    fireEvent.click(quit);
    expect(onConfirmQuit).toHaveBeenCalledTimes(1);
    expect(quit.textContent).toBe("Saving...");
    expect((quit as HTMLButtonElement).disabled).toBe(true);
    await act(async () => fail(new Error("quit refused")));
    expect(quit.textContent).toBe("Wrap Up & Quit");
    fireEvent.click(quit);
    expect(onConfirmQuit).toHaveBeenCalledTimes(2);
  });

  it("stays on Escape, the close button, the backdrop and Stay a While; shrinks on Keep Capsule", () => {
    const props = show();
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    fireEvent.click(screen.getByTestId("modal-backdrop"));
    fireEvent.click(screen.getByRole("dialog"));
    fireEvent.click(screen.getByRole("button", { name: "Stay a While" }));
    expect(props.onStay).toHaveBeenCalledTimes(4);
    fireEvent.click(screen.getByRole("button", { name: "Keep Capsule" }));
    expect(props.onSwitchToCapsule).toHaveBeenCalledTimes(1);
  });

  it("ignores Escape while exiting", () => {
    const props = show({ exiting: true });
    fireEvent.keyDown(window, { key: "Escape" });
    expect(props.onStay).not.toHaveBeenCalled();
    expect(screen.getByRole("dialog").className).toContain("ov-modal-exit");
  });
});

describe("quit sequence", () => {
  it("stops the sound, pauses each running timer in list order even when one fails, then quits", async () => {
    const order: string[] = [];
    await runQuitSequence(
      [
        { id: "a", focusStartedAt: "2025-03-07T08:00:00Z" },
        { id: "paused", focusStartedAt: null },
        { id: "b", focusStartedAt: "2025-03-07T08:30:00Z" },
        { id: "c", focusStartedAt: "2025-03-07T09:00:00Z" },
      ],
      {
        stopAmbient: () => order.push("ambient off"),
        pauseFocus: async (id) => {
          order.push(`pause ${id}`);
          if (id === "b") throw new Error("toggle failed");
        },
        quitApp: async () => {
          order.push("quit");
        },
      },
    );
    expect(order).toEqual(["ambient off", "pause a", "pause b", "pause c", "quit"]);
  });
});
