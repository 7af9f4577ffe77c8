// The view: the room it asks of the window for each face, and the side it draws the toolbar on.
import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { testTask } from "../testing/tasks";
import { advance, layoutCalls, nativeShell, props, setUpCapsuleTests } from "./capsuleTestKit";
import CapsuleView from "./CapsuleView";

setUpCapsuleTests();

describe("the room asked of the window", () => {
  it("asks for the room of each face, and draws the toolbar on the side it is told", async () => {
    nativeShell({ set_capsule_layout: () => "bottom" });
    const p = props({ todayPendingTasks: [testTask("a"), testTask("b")] }, { capsuleSize: "large" });
    const view = render(<CapsuleView {...p} />);
    await advance(0);
    expect(layoutCalls().at(-1)).toEqual({ width: 340, topExtra: 0, bottomExtra: 0 });
    fireEvent.mouseEnter(screen.getByTestId("capsule-view"));
    await advance(100);
    expect(layoutCalls().at(-1)).toEqual({ width: 340, topExtra: 38, bottomExtra: 0 });
    const root = screen.getByTestId("capsule-view");
    expect(root.dataset.toolbarSide).toBe("bottom");
    expect(root.lastElementChild?.getAttribute("data-testid")).toBe("capsule-toolbar");
    view.rerender(<CapsuleView {...p} activePeriodicReminder={{ id: "r", title: "Stretch" } as never} />);
    await advance(0);
    expect(layoutCalls().at(-1)).toEqual({ width: 340, topExtra: 0, bottomExtra: 0 });
  });
});
