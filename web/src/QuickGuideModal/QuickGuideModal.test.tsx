import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { formatShortcut } from "../shortcuts";
import QuickGuideModal, { type QuickGuideModalProps } from "./QuickGuideModal";

afterEach(cleanup);

function show(over: Partial<QuickGuideModalProps> = {}) {
  const props: QuickGuideModalProps = {
    open: true,
    locale: "en",
    shortcutQuickCapture: "",
    shortcutToggleMode: "Ctrl+Shift+KeyM",
    onClose: vi.fn(),
    ...over,
  };
  render(<QuickGuideModal {...props} />);
  return props;
}

const badges = () =>
  screen.getAllByTestId("guide-feature").map((f) => f.querySelector(".ov-guide-feature-badge")?.textContent);

describe("QuickGuideModal", () => {
  it("shows the five features with the user's shortcuts, the default one for an empty text", () => {
    show();
    expect(screen.getByRole("dialog", { name: "30-Second Quick Guide" })).toBeTruthy();
    expect(badges()).toEqual([
      formatShortcut("Alt+Space"),
      formatShortcut("Ctrl+Shift+KeyM"),
      "Auto-schedule",
      "Rain · Stream · Forest",
      "7d / 30d",
    ]);
    cleanup();
    show({ locale: "zh-CN", shortcutToggleMode: "" });
    expect(screen.getByText("青屿待办 30 秒速查卡")).toBeTruthy();
    expect(badges()[1]).toBe(formatShortcut("Alt+M"));
    expect(screen.getByText("提示：隐藏胶囊后，随时可点击系统托盘图标再次恢复窗口或退出投屏免打扰。")).toBeTruthy();
  });

  it("renders nothing while closed, and the exit animation while closing", () => {
    show({ open: false });
    expect(screen.queryByRole("dialog")).toBeNull();
    cleanup();
    show({ open: false, exiting: true });
    expect(screen.getByRole("dialog").className).toContain("ov-modal-exit");
    expect(screen.getByTestId("modal-backdrop").className).toContain("ov-backdrop-exit");
  });

  it("closes on Escape, a press on the backdrop, the close button and Got it, not on a press in the card", () => {
    const props = show();
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.mouseDown(screen.getByTestId("modal-backdrop"));
    fireEvent.mouseDown(screen.getByRole("dialog"));
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    fireEvent.click(screen.getByRole("button", { name: "Got it" }));
    expect(props.onClose).toHaveBeenCalledTimes(4);
    expect(screen.queryByRole("button", { name: "Load Starter Tasks" })).toBeNull();
  });

  it("loads the starter tasks again and closes", () => {
    const replay = vi.fn();
    const props = show({ locale: "zh-CN", onReplayOnboarding: replay });
    fireEvent.click(screen.getByRole("button", { name: "重新加载示范任务" }));
    expect(replay).toHaveBeenCalledTimes(1);
    expect(props.onClose).toHaveBeenCalledTimes(1);
    expect(screen.getByRole("button", { name: "开始专注" })).toBeTruthy();
  });
});
