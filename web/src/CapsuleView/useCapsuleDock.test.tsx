// The window side of the capsule: tucking away, peeking, pinning, dragging, the hover's delays and the
// dock events, through the view.
import { act, fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import {
  advance,
  collapseCalls,
  focused,
  layoutCalls,
  nativeShell,
  props,
  setUpCapsuleTests,
  shell,
} from "./capsuleTestKit";
import CapsuleView from "./CapsuleView";

setUpCapsuleTests();

describe("docking, peeking and the room asked of the window", () => {
  it("tucks a docked capsule away after 5 s of rest, and hovering the handle brings it back", async () => {
    nativeShell();
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] }, { capsuleDockEdge: "left" })} />);
    await advance(4990);
    expect(shell!.count("set_capsule_collapsed")).toBe(0);
    await advance(10 + 130);
    expect(shell!.calls.filter((c) => c.cmd === "set_capsule_collapsed").map((c) => c.args)).toEqual([
      { collapsed: true, passivePeek: false },
    ]);
    const handle = screen.getByRole("button", { name: "Expand capsule" });
    const layoutsWhileCollapsed = layoutCalls().length;
    fireEvent.mouseEnter(handle);
    await advance(64);
    expect(shell!.count("set_capsule_collapsed")).toBe(1);
    await advance(10);
    expect(shell!.calls.filter((c) => c.cmd === "set_capsule_collapsed").at(-1)?.args).toEqual({
      collapsed: false,
      passivePeek: false,
    });
    expect(screen.getByTestId("capsule-focused")).toBeTruthy();
    await advance(100);
    expect(screen.getByTestId("capsule-toolbar")).toBeTruthy();
    expect(layoutCalls().length).toBeGreaterThan(layoutsWhileCollapsed);
  });

  it("does not tuck a pinned capsule away, and unpinning starts the 5 s again", async () => {
    nativeShell();
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] }, { capsuleDockEdge: "right" })} />);
    const root = screen.getByTestId("capsule-view");
    fireEvent.mouseEnter(root);
    await advance(100);
    fireEvent.click(screen.getByRole("button", { name: "Pin capsule" }));
    fireEvent.mouseLeave(root);
    await advance(220);
    await advance(8000);
    expect(shell!.count("set_capsule_collapsed")).toBe(0);
    fireEvent.mouseEnter(root);
    await advance(100);
    fireEvent.click(screen.getByRole("button", { name: "Unpin" }));
    fireEvent.mouseLeave(root);
    // React renders once per advance, so the hover ends in one step and the rest starts in the next.
    await advance(220);
    await advance(4900);
    expect(shell!.count("set_capsule_collapsed")).toBe(0);
    await advance(100 + 130);
    expect(shell!.count("set_capsule_collapsed")).toBe(1);
  });

  it.each([
    [2, 5],
    [90, 60],
    [undefined, 15],
  ])("with a peek interval of %s min it peeks every %d min and tucks away 5.5 s later", async (setting, minutes) => {
    nativeShell();
    render(
      <CapsuleView
        {...props(
          { focusedTasks: [focused("t1")] },
          { capsuleDockEdge: "left", capsuleEdgePeekIntervalMin: setting as number },
        )}
      />,
    );
    await advance(5130);
    expect(screen.getByRole("button", { name: "Expand capsule" })).toBeTruthy();
    await advance(minutes * 60_000 - 10);
    expect(screen.queryByTestId("capsule-peek")).toBeNull();
    await advance(20);
    expect(shell!.calls.filter((c) => c.cmd === "set_capsule_collapsed").at(-1)?.args).toEqual({
      collapsed: false,
      passivePeek: true,
    });
    expect(screen.getByTestId("capsule-peek").textContent).toContain("Peek");
    expect(layoutCalls().at(-1)).toEqual({ width: 280, topExtra: 0, bottomExtra: 40 });
    await advance(5500 + 130);
    expect(screen.getByRole("button", { name: "Expand capsule" })).toBeTruthy();
  });

  it("turns a press into a window drag at 4 px, not at 3 px, also when the move leaves the pill", async () => {
    nativeShell({ "plugin:window|start_dragging": () => null });
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] })} />);
    const pill = screen.getByTestId("capsule-focused");
    const dragCalls = () => shell!.calls.filter((c) => /drag/i.test(c.cmd)).length;
    fireEvent.pointerDown(pill, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(pill, { buttons: 1, clientX: 13, clientY: 10 });
    expect(dragCalls()).toBe(0);
    fireEvent.pointerMove(pill, { buttons: 1, clientX: 14, clientY: 10 });
    await advance(0);
    expect(dragCalls()).toBe(1);

    // A released press is forgotten; a quick move may leave the 34 px pill in its first step.
    fireEvent.pointerDown(pill, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerUp(document.body);
    fireEvent.pointerMove(document.body, { buttons: 1, clientX: 10, clientY: 90 });
    await advance(400);
    expect(dragCalls()).toBe(1);
    fireEvent.pointerDown(pill, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(document.body, { buttons: 1, clientX: 10, clientY: 90 });
    await advance(0);
    expect(dragCalls()).toBe(2);
  });

  it("keeps the toolbar's room above the pill while a drag runs, and asks for the room again after it", async () => {
    let endDrag = () => {};
    nativeShell({ "plugin:window|start_dragging": () => new Promise<null>((done) => (endDrag = () => done(null))) });
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] })} />);
    const root = screen.getByTestId("capsule-view");
    const pill = screen.getByTestId("capsule-focused");
    fireEvent.mouseEnter(root);
    await advance(100);
    expect(layoutCalls().at(-1)).toEqual({ width: 280, topExtra: 38, bottomExtra: 0 });
    fireEvent.pointerDown(pill, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(pill, { buttons: 1, clientX: 20, clientY: 10 });
    await advance(0);
    // The toolbar goes, but the window keeps its shape until the drop: the pill must not move up
    // inside it, or the place the native side docks from is not where the pill is drawn.
    expect(screen.queryByTestId("capsule-toolbar")).toBeNull();
    expect(screen.getByTestId("capsule-drag-room").style.height).toBe("38px");
    expect(root.firstElementChild).toBe(screen.getByTestId("capsule-drag-room"));
    const during = layoutCalls().length;
    await advance(2000);
    expect(layoutCalls().length).toBe(during);
    endDrag();
    await advance(350);
    expect(layoutCalls().length).toBe(during);
    await advance(10);
    expect(layoutCalls().slice(during)).toEqual([{ width: 280, topExtra: 0, bottomExtra: 0 }]);
    expect(screen.queryByTestId("capsule-drag-room")).toBeNull();
  });

  it("does not tuck a docked capsule away while it is dragged, and rests 5 s from the drop", async () => {
    let endDrag = () => {};
    nativeShell({ "plugin:window|start_dragging": () => new Promise<null>((done) => (endDrag = () => done(null))) });
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] }, { capsuleDockEdge: "left" })} />);
    const pill = screen.getByTestId("capsule-focused");
    await advance(1000);
    fireEvent.pointerDown(pill, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(pill, { buttons: 1, clientX: 20, clientY: 10 });
    await advance(8000);
    expect(shell!.count("set_capsule_collapsed")).toBe(0);
    act(() => shell!.dispatch("capsule-dock-changed", "right"));
    endDrag();
    await advance(360);
    await advance(4990);
    expect(shell!.count("set_capsule_collapsed")).toBe(0);
    await advance(10 + 130);
    expect(shell!.count("set_capsule_collapsed")).toBe(1);
  });

  it.each([
    [
      "the pointer leaves the capsule",
      220,
      () => fireEvent.mouseLeave(screen.getByTestId("capsule-view"), { relatedTarget: document.body }),
    ],
    [
      "the pointer leaves the window",
      180,
      () => fireEvent(document, new MouseEvent("mouseout", { bubbles: true, relatedTarget: null })),
    ],
  ])("ends the hover %s after %d ms unless it comes back", async (_, ms, leave) => {
    nativeShell();
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] })} />);
    const root = screen.getByTestId("capsule-view");
    fireEvent.mouseEnter(root);
    await advance(100);
    leave();
    await advance(ms - 10);
    expect(screen.queryByTestId("capsule-toolbar")).not.toBeNull();
    fireEvent.mouseEnter(root);
    await advance(1000);
    expect(screen.queryByTestId("capsule-toolbar")).not.toBeNull();
    leave();
    await advance(ms);
    expect(screen.queryByTestId("capsule-toolbar")).toBeNull();
  });

  it("ends a hover that the pointer left without a leave event, but not one it still moves in", async () => {
    nativeShell();
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] })} />);
    fireEvent.mouseEnter(screen.getByTestId("capsule-view"));
    await advance(100);
    for (let i = 0; i < 6; i++) {
      fireEvent.pointerMove(window);
      await advance(500);
    }
    expect(screen.queryByTestId("capsule-toolbar")).not.toBeNull();
    // The last move was 500 ms ago. Checked every 700 ms, the hover ends once it has been quiet
    // for 1.4 s and the capsule is not under the pointer.
    await advance(800);
    expect(screen.queryByTestId("capsule-toolbar")).not.toBeNull();
    await advance(800);
    expect(screen.queryByTestId("capsule-toolbar")).toBeNull();
  });

  it.each([
    ["focus", () => window.dispatchEvent(new Event("focus"))],
    ["pageshow", () => window.dispatchEvent(new Event("pageshow"))],
  ])("asks for its shape again 140 ms after the window's %s, and a collapsed one for its tab", async (_, trigger) => {
    nativeShell();
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")] }, { capsuleDockEdge: "left" })} />);
    await advance(0);
    const layouts = layoutCalls().length;
    act(trigger);
    await advance(100);
    // A newer trigger starts the wait again.
    act(trigger);
    await advance(130);
    expect(layoutCalls().length).toBe(layouts);
    await advance(10);
    expect(layoutCalls().length).toBe(layouts + 1);

    await advance(5130);
    expect(collapseCalls()).toEqual([{ collapsed: true, passivePeek: false }]);
    act(trigger);
    await advance(140);
    expect(collapseCalls()).toEqual([
      { collapsed: true, passivePeek: false },
      { collapsed: true, passivePeek: false },
    ]);
    expect(layoutCalls().length).toBe(layouts + 1);
  });

  it.each([
    ["collapsed", 5130 + 1000],
    ["peeking", 5130 + 5 * 60_000 + 1000],
  ])("brings the capsule out for an alert while %s and keeps it out", async (_, wait) => {
    nativeShell();
    const p = props({ focusedTasks: [focused("t1")] }, { capsuleDockEdge: "left", capsuleEdgePeekIntervalMin: 5 });
    const view = render(<CapsuleView {...p} />);
    await advance(wait);
    const before = collapseCalls().length;
    view.rerender(
      <CapsuleView
        {...p}
        activeTaskAlert={{ id: "a", taskId: "t1", title: "Due now", subtitle: "Task", isPreview: false }}
      />,
    );
    await advance(0);
    expect(collapseCalls().slice(before)).toEqual([{ collapsed: false, passivePeek: false }]);
    expect(screen.getByTestId("capsule-task-alert").textContent).toContain("Due now");
    expect(screen.queryByTestId("capsule-peek")).toBeNull();
    // Neither the peek's return nor the rest tucks it away while the alert shows.
    await advance(20_000);
    expect(collapseCalls().slice(before)).toEqual([{ collapsed: false, passivePeek: false }]);
    expect(screen.queryByRole("button", { name: "Expand capsule" })).toBeNull();
  });

  it("follows the dock and collapse events and comes out on an attention pulse", async () => {
    nativeShell();
    render(
      <CapsuleView {...props({ focusedTasks: [focused("t1", { title: "One" }), focused("t2", { title: "Two" })] })} />,
    );
    await advance(0);
    act(() => shell!.dispatch("capsule-dock-changed", "top"));
    expect(screen.getByTestId("capsule-view").dataset.dockEdge).toBe("top");
    act(() => shell!.dispatch("capsule-collapsed-changed", true));
    expect(screen.getByRole("button", { name: "Expand capsule" })).toBeTruthy();
    act(() => shell!.dispatch("focus-attention-pulse", { taskId: "t2" }));
    await advance(0);
    expect(screen.getByTestId("capsule-focused").textContent).toContain("Two");
    expect(shell!.calls.filter((c) => c.cmd === "set_capsule_collapsed").at(-1)?.args).toEqual({
      collapsed: false,
      passivePeek: false,
    });
  });
});
