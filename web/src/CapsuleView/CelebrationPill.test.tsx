// The celebration after a completion from the capsule, its undo, and the alert that takes its place.
import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { advance, focused, props, setUpCapsuleTests } from "./capsuleTestKit";
import CapsuleView from "./CapsuleView";

setUpCapsuleTests();

describe("the celebration", () => {
  it("celebrates a completion for 3.2 s with an undo, and an alert replaces it at once", async () => {
    const p = props({ focusedTasks: [focused("t1", { title: "Ship" })] });
    const view = render(<CapsuleView {...p} />);
    fireEvent.mouseEnter(screen.getByTestId("capsule-view"));
    await advance(100);
    fireEvent.click(screen.getByRole("button", { name: "Complete current task" }));
    expect(p.onToggleComplete).toHaveBeenCalledWith("t1");
    expect(screen.getByTestId("capsule-celebration").textContent).toContain("Ship");
    view.rerender(
      <CapsuleView
        {...p}
        activeTaskAlert={{ id: "a", taskId: null, title: "Due now", subtitle: "Soon", isPreview: false }}
      />,
    );
    expect(screen.getByTestId("capsule-task-alert")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Focus" })).toBeNull();
    view.rerender(<CapsuleView {...p} />);
    expect(screen.getByTestId("capsule-celebration")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Undo" }));
    expect(p.onUndoComplete).toHaveBeenCalledWith("t1");
    expect(screen.getByTestId("capsule-focused")).toBeTruthy();
  });
});
