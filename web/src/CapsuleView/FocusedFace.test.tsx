// The focused face: the carousel, its dots and wheel, its automatic steps and the squad badge.
import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { advance, focused, nativeShell, props, setUpCapsuleTests, shell } from "./capsuleTestKit";
import CapsuleView from "./CapsuleView";

setUpCapsuleTests();

describe("the focused face and its carousel", () => {
  const five = () => [
    focused("t1", { title: "One", focusStartedAt: "2025-03-07T09:00:00.000Z" }),
    focused("t2", { title: "Two", focusState: "needs_attention", attentionMessage: "Please review" }),
    focused("t3", { title: "Three" }),
    focused("t4", { title: "Four" }),
    focused("t5", { title: "Five" }),
  ];

  it("takes four tasks, shows the one that needs the user, and a dot switches and resumes", () => {
    const p = props({ focusedTasks: five() });
    render(<CapsuleView {...p} />);
    expect(screen.getByTestId("capsule-focused").textContent).toContain("Please review");
    const dots = screen.getByTestId("capsule-dots").querySelectorAll("button");
    expect(dots).toHaveLength(4);
    fireEvent.click(screen.getByRole("button", { name: "Three" }));
    expect(p.onToggleFocus).toHaveBeenCalledWith("t3");
    expect(screen.getByTestId("capsule-focused").textContent).toContain("Three");
    // A running task is selected without touching its timer.
    fireEvent.click(screen.getByRole("button", { name: "One" }));
    expect(p.onToggleFocus).toHaveBeenCalledTimes(1);
  });

  it("advances every 6 s without starting timers, and the wheel steps with a resume", async () => {
    const p = props({ focusedTasks: five() });
    render(<CapsuleView {...p} />);
    // With nothing selected the first step goes to the second task, here already the one shown.
    await advance(6000);
    expect(screen.getByTestId("capsule-focused").textContent).toContain("Please review");
    await advance(6000);
    expect(screen.getByTestId("capsule-focused").textContent).toContain("Three");
    expect(p.onToggleFocus).not.toHaveBeenCalled();
    fireEvent.wheel(screen.getByTestId("capsule-focused"), { deltaY: 100 });
    expect(p.onToggleFocus).toHaveBeenCalledWith("t4");
  });

  it("shows the squad badge counting waiting approvals, without dots", async () => {
    nativeShell({
      list_ai_squad_sessions: () => ({
        sessions: [
          {
            sessionId: "s",
            tool: "claude",
            repo: "r",
            stage: "edit",
            status: "needs_approval",
            elapsedSecs: 3,
            promoted: true,
          },
          { sessionId: "d", tool: "codex", repo: "r", stage: "x", status: "completed", elapsedSecs: 3, promoted: true },
        ],
        filteredShortChatCount: 0,
        totalTracked: 2,
      }),
    });
    render(<CapsuleView {...props({ focusedTasks: [focused("t1")], locale: "zh-CN" })} />);
    await advance(0);
    const badge = screen.getByTestId("capsule-squad");
    expect(badge.textContent).toBe("1 待审");
    expect(badge.title).toBe("r · edit");
    expect(shell!.calls.find((c) => c.cmd === "list_ai_squad_sessions")?.args).toEqual({ quietFilter: true });
    await advance(5000);
    expect(shell!.count("list_ai_squad_sessions")).toBe(2);
  });
});
