import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AmbientState } from "../ambient";
import AmbientSoundPopover, { type AmbientSoundPopoverProps } from "./AmbientSoundPopover";

afterEach(cleanup);

function show(state: Partial<AmbientState> = {}, over: Partial<AmbientSoundPopoverProps> = {}) {
  const props: AmbientSoundPopoverProps = {
    open: true,
    locale: "en",
    state: { kind: "off", volume: 0.45, mutedByDnd: false, ...state },
    onSelectKind: vi.fn(),
    onChangeVolume: vi.fn(),
    onClose: vi.fn(),
    ...over,
  };
  render(<AmbientSoundPopover {...props} />);
  return props;
}

describe("AmbientSoundPopover", () => {
  it.each([
    ["en", { kind: "off" }, "Offline Audio"],
    ["zh-CN", { kind: "off" }, "离线柔声"],
    ["en", { kind: "rain", volume: 0.456 }, "46%"],
    ["en", { kind: "rain", mutedByDnd: true }, "Paused by DND"],
    ["zh-CN", { kind: "off", mutedByDnd: true }, "免打扰静音中"],
  ] as const)("%s %j shows %s", (locale, state, status) => {
    show(state, { locale });
    expect(screen.getByTestId("ambient-status").textContent).toBe(status);
  });

  it("renders nothing while closed", () => {
    show({}, { open: false });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("marks the current sound, passes choices and the volume as a fraction, and disables the slider while off", () => {
    const props = show({ kind: "stream", volume: 0.3 });
    expect(screen.getByRole("button", { name: "Stream" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "Forest" }));
    expect(props.onSelectKind).toHaveBeenCalledWith("forest");
    const slider = screen.getByLabelText("Ambient sound volume") as HTMLInputElement;
    expect(slider.value).toBe("30");
    fireEvent.change(slider, { target: { value: "72" } });
    expect(props.onChangeVolume).toHaveBeenCalledWith(0.72);
    cleanup();
    show({ kind: "off" }, { locale: "zh-CN" });
    expect((screen.getByLabelText("环境音量") as HTMLInputElement).disabled).toBe(true);
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual(["关闭", "微雨", "溪流", "林风"]);
  });

  it("closes on a press outside or Escape, not on a press inside", () => {
    const props = show({ kind: "rain" });
    fireEvent.mouseDown(screen.getByRole("button", { name: "Rain" }));
    expect(props.onClose).not.toHaveBeenCalled();
    fireEvent.mouseDown(document.body);
    fireEvent.keyDown(window, { key: "Escape" });
    expect(props.onClose).toHaveBeenCalledTimes(2);
  });

  it("offers the do-not-disturb switch and the guide only when given, each closing the popover", () => {
    const toggle = vi.fn();
    const guide = vi.fn();
    const props = show({}, { presentationDnd: true, onTogglePresentationDnd: toggle, onOpenQuickGuide: guide });
    const dnd = screen.getByRole("button", { name: /Presentation DND/ });
    expect(dnd.textContent).toContain("On");
    fireEvent.click(dnd);
    fireEvent.click(screen.getByRole("button", { name: "30-Second Quick Guide" }));
    expect(toggle).toHaveBeenCalledTimes(1);
    expect(guide).toHaveBeenCalledTimes(1);
    expect(props.onClose).toHaveBeenCalledTimes(2);
    cleanup();
    show({}, { locale: "zh-CN", onTogglePresentationDnd: toggle });
    expect(screen.getByRole("button", { name: /投屏免打扰/ }).textContent).toContain("隐藏胶囊");
    expect(screen.queryByRole("button", { name: /速查卡/ })).toBeNull();
  });
});
