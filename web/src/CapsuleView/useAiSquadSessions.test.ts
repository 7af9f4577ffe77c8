import { act, cleanup, renderHook } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AiSquadSession } from "../records";
import { installFakeShell, type FakeShell } from "../testing/fakeShell";
import { useAiSquadSessions } from "./useAiSquadSessions";

let shell: FakeShell | null = null;
afterEach(() => {
  cleanup();
  shell?.remove();
  shell = null;
  vi.useRealTimers();
});

const session = (sessionId: string, elapsedSecs: number) =>
  ({ sessionId, tool: "claude", elapsedSecs }) as AiSquadSession;

describe("useAiSquadSessions", () => {
  it("keeps the list it shows while the listings say the same, and takes a changed one", async () => {
    vi.useFakeTimers();
    let listed = [session("a", 30)];
    shell = installFakeShell({ list_ai_squad_sessions: () => ({ sessions: listed }) });
    const { result } = renderHook(() => useAiSquadSessions(true, true));
    await act(async () => {});
    const first = result.current;
    expect(first.map((s) => s.sessionId)).toEqual(["a"]);

    listed = [session("a", 30)];
    await act(async () => void vi.advanceTimersByTime(5000));
    expect(shell.count("list_ai_squad_sessions")).toBe(2);
    expect(result.current).toBe(first);

    listed = [session("a", 35)];
    await act(async () => void vi.advanceTimersByTime(5000));
    expect(result.current).not.toBe(first);
    expect(result.current[0].elapsedSecs).toBe(35);
  });
});
