// The idle face: the next task, the sprouts, the first-use hint, the pick list and the capture field.
import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { testTask } from "../testing/tasks";
import { CAPSULE_FIRST_HINT_KEY } from "./capsuleModel";
import { advance, props, setUpCapsuleTests } from "./capsuleTestKit";
import CapsuleView from "./CapsuleView";

setUpCapsuleTests();

describe("the idle face", () => {
  it.each([
    [1, "en", "1 sprout lit today · Take a breather"],
    [2, "en", "2 sprouts lit today · Take a breather"],
    [3, "zh-CN", "今日已点亮 3 颗嫩芽 · 歇一会儿"],
  ] as const)("counts %d sprouts in %s when all is done", (n, locale, text) => {
    render(<CapsuleView {...props({ todayCompletedCount: n, locale })} />);
    expect(screen.getByTestId("capsule-sprouts").textContent).toBe(text);
  });

  it("offers the next task and starts it with the play button", () => {
    const p = props({
      todayPendingTasks: [testTask("a", { title: "Write", priority: "P2" }), testTask("b", { priority: "P0" })],
    });
    render(<CapsuleView {...p} />);
    // Sorted: the P0 task comes first.
    fireEvent.click(screen.getByRole("button", { name: "Start focus" }));
    expect(p.onToggleFocus).toHaveBeenCalledWith("b");
  });

  it("shows the first-use hint until dismissed, then remembers it", async () => {
    localStorage.removeItem(CAPSULE_FIRST_HINT_KEY);
    render(<CapsuleView {...props()} />);
    expect(screen.getByTestId("capsule-hint").textContent).toContain("Double-click to expand · Drag to edge");
    fireEvent.click(screen.getByRole("button", { name: "Dismiss tip" }));
    expect(screen.queryByTestId("capsule-hint")).toBeNull();
    expect(localStorage.getItem(CAPSULE_FIRST_HINT_KEY)).toBe("1");
  });

  it("dismisses the hint by itself after 5.2 s", async () => {
    localStorage.removeItem(CAPSULE_FIRST_HINT_KEY);
    render(<CapsuleView {...props()} />);
    await advance(5100);
    expect(screen.queryByTestId("capsule-hint")).not.toBeNull();
    await advance(200);
    expect(screen.queryByTestId("capsule-hint")).toBeNull();
  });

  it("opens the pick list on a single click after 210 ms, and the panel on a double click", async () => {
    const p = props({ todayPendingTasks: [testTask("a", { title: "Write" })] });
    render(<CapsuleView {...p} />);
    const title = screen.getByTitle("Write");
    fireEvent.click(title, { detail: 1 });
    await advance(200);
    expect(screen.queryByTestId("capsule-pick")).toBeNull();
    await advance(20);
    expect(screen.getByTestId("capsule-pick")).toBeTruthy();
    fireEvent.click(screen.getByText("Start"));
    expect(p.onToggleFocus).toHaveBeenCalledWith("a");

    fireEvent.click(title, { detail: 1 });
    fireEvent.click(title, { detail: 2 });
    fireEvent.doubleClick(title);
    await advance(300);
    expect(screen.queryByTestId("capsule-pick")).toBeNull();
    expect(p.onExpandPanel).toHaveBeenCalledTimes(1);
  });

  it("creates and focuses a task from the capture form, keeping the text when it fails", async () => {
    const onQuickCreateAndFocus = vi.fn().mockRejectedValueOnce(new Error("nope")).mockResolvedValue(undefined);
    render(<CapsuleView {...props({ onQuickCreateAndFocus })} />);
    fireEvent.click(screen.getByRole("button", { name: "New task" }));
    const field = screen.getByPlaceholderText("e.g. Must draft report 30m…");
    fireEvent.change(field, { target: { value: "  draft 30m " } });
    fireEvent.submit(field.closest("form")!);
    await advance(0);
    expect(onQuickCreateAndFocus).toHaveBeenCalledWith("draft 30m");
    expect((field as HTMLInputElement).value).toBe("  draft 30m ");
    fireEvent.submit(field.closest("form")!);
    await advance(0);
    expect(screen.queryByTestId("capsule-capture")).toBeNull();
  });
});
