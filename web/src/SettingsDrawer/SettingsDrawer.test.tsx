import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DraftInput } from "./controls";
import { DRAFT_PAUSE_MS } from "./useDraftField";
import { clampInterval } from "./settingsEdits";
import SettingsDrawer from "./SettingsDrawer";
import { drawerProps } from "./drawerTestKit";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  localStorage.clear();
});

describe("drawer frame", () => {
  it("shows the header, the data state and four tabs starting at the look tab", () => {
    const { props } = drawerProps({
      locale: "zh-CN",
      backupStatus: { dbOk: false, backupCount: 0, lastBackupAt: null },
    });
    render(<SettingsDrawer {...props} />);
    expect(screen.getByText("偏好设置")).toBeTruthy();
    expect(screen.getByText("v0.1.7")).toBeTruthy();
    expect(screen.getByText("数据异常")).toBeTruthy();
    expect(screen.getAllByRole("tab").map((tab) => tab.textContent)).toEqual(["外观", "胶囊与提醒", "AI", "通用"]);
    expect(screen.getByRole("tab", { name: "外观" }).getAttribute("aria-selected")).toBe("true");
    fireEvent.click(screen.getByRole("tab", { name: "通用" }));
    expect(screen.getByRole("tab", { name: "通用" }).getAttribute("aria-selected")).toBe("true");
  });

  it("goes back with the back button and closes before opening the guide", () => {
    const order: string[] = [];
    const { props } = drawerProps({
      onClose: vi.fn(() => order.push("close")),
      onOpenQuickGuide: vi.fn(() => order.push("guide")),
    });
    render(<SettingsDrawer {...props} />);
    expect(screen.getByText("Local data OK")).toBeTruthy();
    fireEvent.click(screen.getByText("Quick Guide"));
    fireEvent.click(screen.getByTitle("Back to tasks"));
    expect(order).toEqual(["close", "guide", "close"]);
  });

  it("has no guide button without a guide to open", () => {
    const { props } = drawerProps();
    render(<SettingsDrawer {...props} />);
    expect(screen.queryByText("Quick Guide")).toBeNull();
  });

  it("hides the capsule preview when it goes away, and no reminder card that was never shown", () => {
    const { props, api } = drawerProps();
    render(<SettingsDrawer {...props} />).unmount();
    expect(api.hideCapsulePreview).toHaveBeenCalledTimes(1);
    expect(api.hideReminderPopup).not.toHaveBeenCalled();
  });
});

/** A field over a store that trims what it is given and sends it back, as a save and reload do. */
function TrimmingStore({ onStored }: { onStored: (text: string) => void }) {
  const [stored, setStored] = useState("Drink");
  return (
    <DraftInput
      aria-label="title"
      value={stored}
      onCommit={(draft) => {
        const trimmed = draft.trim();
        onStored(trimmed);
        setStored(trimmed);
      }}
    />
  );
}

function typeInto(field: HTMLElement, text: string) {
  fireEvent.change(field, { target: { value: text } });
}

describe("draft fields", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });

  it("keeps a space that a pause committed and the store trimmed, so a two-word title can be typed", () => {
    const stored: string[] = [];
    render(<TrimmingStore onStored={(t) => stored.push(t)} />);
    const field = screen.getByLabelText("title") as HTMLInputElement;
    fireEvent.focus(field);
    for (const text of ["喝", "喝水", "喝水 "]) typeInto(field, text);
    act(() => void vi.advanceTimersByTime(DRAFT_PAUSE_MS));
    expect(stored).toEqual(["喝水"]);
    expect(field.value).toBe("喝水 ");
    for (const text of ["喝水 休", "喝水 休息"]) typeInto(field, text);
    fireEvent.blur(field);
    expect(stored).toEqual(["喝水", "喝水 休息"]);
    expect(field.value).toBe("喝水 休息");
  });

  it("commits once on Enter or blur and not on every keystroke", () => {
    const stored: string[] = [];
    render(<TrimmingStore onStored={(t) => stored.push(t)} />);
    const field = screen.getByLabelText("title");
    fireEvent.focus(field);
    for (const text of ["D", "Do", "Dot"]) typeInto(field, text);
    expect(stored).toEqual([]);
    fireEvent.keyDown(field, { key: "Enter" });
    fireEvent.blur(field);
    expect(stored).toEqual(["Dot"]);
  });

  it("does not commit an Enter that confirms an input-method candidate", () => {
    const stored: string[] = [];
    render(<TrimmingStore onStored={(t) => stored.push(t)} />);
    const field = screen.getByLabelText("title");
    fireEvent.focus(field);
    fireEvent.compositionStart(field);
    typeInto(field, "he");
    fireEvent.keyDown(field, { key: "Enter" });
    act(() => void vi.advanceTimersByTime(DRAFT_PAUSE_MS * 3));
    expect(stored).toEqual([]);
    fireEvent.compositionEnd(field);
    typeInto(field, "喝");
    fireEvent.blur(field);
    expect(stored).toEqual(["喝"]);
  });

  it("follows a stored value that arrives while it is not in use", () => {
    const { rerender } = render(<DraftInput aria-label="f" value="one" onCommit={() => {}} />);
    rerender(<DraftInput aria-label="f" value="two" onCommit={() => {}} />);
    expect((screen.getByLabelText("f") as HTMLInputElement).value).toBe("two");
  });

  it("hands on a draft still pending when the field goes away", () => {
    const onCommit = vi.fn();
    const view = render(<DraftInput aria-label="f" value="one" onCommit={onCommit} />);
    typeInto(screen.getByLabelText("f"), "one more");
    view.unmount();
    expect(onCommit).toHaveBeenCalledWith("one more");
  });
});

describe("typed intervals", () => {
  it.each([
    ["0", 60],
    ["", 60],
    ["abc", 60],
    ["1000", 480],
    ["7", 7],
    ["3", 5],
    ["120", 120],
    ["45.9", 45],
  ])("%j is stored as %i", (text, minutes) => {
    expect(clampInterval(text)).toBe(minutes);
  });
});
