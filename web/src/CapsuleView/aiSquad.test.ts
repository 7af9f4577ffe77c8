import { afterEach, describe, expect, it } from "vitest";
import { defaultAppearancePrefs } from "../appearance";
import type { AiSquadSession } from "../records";
import { installFakeShell, type FakeShell } from "../testing/fakeShell";
import { aggregateAiSquad, aiToolColor, detectLocalAiTools, listAiSquadSessions, sortSquadSessions } from "./aiSquad";

function session(sessionId: string, over: Partial<AiSquadSession> = {}): AiSquadSession {
  return {
    sessionId,
    tool: "claude",
    repo: "orvane",
    stage: "edit",
    status: "running",
    prompt: null,
    errorMsg: null,
    boundTaskId: null,
    startedAt: 0,
    updatedAt: 0,
    elapsedSecs: 30,
    promoted: true,
    toolCalls: 0,
    source: { sourceApp: null, sourceBundleId: null, sourceWindowTitle: null, sourcePid: null, sourceCwd: null },
    ...over,
  };
}

const prefs = defaultAppearancePrefs();

describe("aiToolColor", () => {
  it.each([
    ["claude", "#d97706"],
    ["Claude", "#d97706"],
    ["CURSOR", "#4f46e5"],
    ["codex", "#059669"],
    ["opencode", "#0284c7"],
    ["desktop", "#9333ea"],
    ["gemini", "#0f766e"],
    ["", "#0f766e"],
  ])("%s gets %s", (tool, colour) => expect(aiToolColor(tool)).toBe(colour));
});

describe("sortSquadSessions", () => {
  it("orders by status, then longest first, stably, and leaves the input alone", () => {
    const input = [
      session("idle", { status: "idle", elapsedSecs: 900 }),
      session("run-short", { status: "running", elapsedSecs: 5 }),
      session("run-a", { status: "running", elapsedSecs: 60 }),
      session("run-b", { status: "running", elapsedSecs: 60 }),
      session("done", { status: "completed" }),
      session("fail", { status: "failed" }),
      session("ask", { status: "needs_approval", elapsedSecs: 1 }),
    ];
    const ids = sortSquadSessions(input).map((s) => s.sessionId);
    expect(ids).toEqual(["ask", "fail", "done", "run-a", "run-b", "run-short", "idle"]);
    expect(input[0].sessionId).toBe("idle");
  });
});

describe("aggregateAiSquad", () => {
  it("is empty when switched off, or when the quiet filter leaves nothing", () => {
    const empty = {
      primary: null,
      moodOverride: null,
      suppressed: false,
      activeCount: 0,
      pendingApprovalCount: 0,
      failedCount: 0,
      visibleDots: [],
    };
    expect(aggregateAiSquad([session("a")], { ...prefs, aiSquadEnabled: false })).toEqual(empty);
    expect(aggregateAiSquad([session("a", { promoted: false })], prefs)).toEqual(empty);
    // Without the filter the unpromoted session counts.
    expect(
      aggregateAiSquad([session("a", { promoted: false })], { ...prefs, aiSquadQuietFilter: false }).activeCount,
    ).toBe(1);
  });

  it.each([
    [14, "run", "focusing"],
    [15, "done", "celebrating"],
  ])("a completion of %d s beside a runner: primary %s, mood %s", (elapsed, primary, mood) => {
    const summary = aggregateAiSquad(
      [session("run", { elapsedSecs: 3 }), session("done", { status: "completed", elapsedSecs: elapsed })],
      prefs,
    );
    expect(summary.primary?.sessionId).toBe(primary);
    expect(summary.moodOverride).toBe(mood);
    expect(summary.activeCount).toBe(1);
  });

  it("puts a waiting approval first and counts approvals, failures and runners only", () => {
    const summary = aggregateAiSquad(
      [
        session("fail", { status: "failed", tool: "cursor" }),
        session("ask", { status: "needs_approval", tool: "codex" }),
        session("idle", { status: "idle", tool: "gemini" }),
        session("done", { status: "completed", tool: "desktop", elapsedSecs: 1 }),
      ],
      prefs,
    );
    expect(summary).toMatchObject({
      moodOverride: "reminder",
      activeCount: 2,
      pendingApprovalCount: 1,
      failedCount: 1,
      visibleDots: ["#059669", "#4f46e5", "#9333ea"],
    });
    expect(summary.primary?.sessionId).toBe("ask");
  });

  it("takes the focused runner as primary, and no mood when suppressed or the pet does not follow", () => {
    const sessions = [session("a", { elapsedSecs: 90 }), session("b", { elapsedSecs: 10 })];
    expect(aggregateAiSquad(sessions, prefs, { focusedSessionId: "b" }).primary?.sessionId).toBe("b");
    expect(aggregateAiSquad(sessions, prefs).primary?.sessionId).toBe("a");
    const hidden = aggregateAiSquad(sessions, prefs, { foregroundIsTarget: true });
    expect(hidden).toMatchObject({ suppressed: true, moodOverride: null, activeCount: 2 });
    expect(aggregateAiSquad(sessions, { ...prefs, aiSquadPetSync: false }).moodOverride).toBeNull();
    // An idle session alone is the primary but sets no mood.
    const idle = aggregateAiSquad([session("i", { status: "idle" })], prefs);
    expect(idle).toMatchObject({ moodOverride: null, activeCount: 0 });
    expect(idle.primary?.sessionId).toBe("i");
  });
});

describe("the AI-squad client", () => {
  let shell: FakeShell | null = null;
  afterEach(() => {
    shell?.remove();
    shell = null;
  });

  it("answers fixed results outside the shell", async () => {
    expect(await listAiSquadSessions()).toEqual({ sessions: [], filteredShortChatCount: 0, totalTracked: 0 });
    const tools = await detectLocalAiTools();
    expect(tools.map((t) => [t.id, t.connected])).toEqual([
      ["claude-code", true],
      ["cursor", false],
    ]);
  });

  it("passes the quiet filter to the shell and its errors to the caller", async () => {
    shell = installFakeShell({
      list_ai_squad_sessions: () => ({ sessions: [session("a")], filteredShortChatCount: 2, totalTracked: 3 }),
    });
    const list = await listAiSquadSessions(false);
    expect(list.totalTracked).toBe(3);
    expect(shell.calls.find((c) => c.cmd === "list_ai_squad_sessions")?.args).toEqual({ quietFilter: false });
    await expect(detectLocalAiTools()).rejects.toThrow(/detect_local_ai_tools/);
  });
});
