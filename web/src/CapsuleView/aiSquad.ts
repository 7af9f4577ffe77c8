// The AI squad as the capsule and the settings drawer see it: the client of the squad and
// tool-detection commands (with fixed answers in the browser preview), and the summary that
// turns the listed sessions into one primary session, counts, tool dots and a pet mood.
import type { AppearancePrefs } from "../appearance";
import { invoke, isNativeShell } from "../lib/nativeBridge";
import type { AiIntegrationStatus, AiSquadEventInput, AiSquadList, AiSquadSession } from "../records";

const TOOL_COLORS: Record<string, string> = {
  claude: "#d97706",
  cursor: "#4f46e5",
  codex: "#059669",
  opencode: "#0284c7",
  desktop: "#9333ea",
};
const OTHER_TOOL_COLOR = "#0f766e";

/** Sessions sort by this, the same order as the native side keeps. */
export const aiSquadStatusOrder: Record<string, number> = {
  needs_approval: 0,
  failed: 1,
  completed: 2,
  running: 3,
  idle: 4,
};

export type AiSquadMood = "reminder" | "celebrating" | "focusing";

export interface AiSquadSummary {
  primary: AiSquadSession | null;
  moodOverride: AiSquadMood | null;
  suppressed: boolean;
  activeCount: number;
  pendingApprovalCount: number;
  failedCount: number;
  visibleDots: string[];
}

export interface AiSquadContext {
  foregroundIsTarget?: boolean;
  longTaskThresholdSecs?: number;
  focusedSessionId?: string | null;
}

export type AiSquadPrefs = Pick<
  AppearancePrefs,
  "aiSquadEnabled" | "aiSquadQuietFilter" | "aiSquadPetSync" | "aiSquadForegroundSuppress" | "aiSquadLongTaskCelebrate"
>;

export async function listAiSquadSessions(quietFilter = true): Promise<AiSquadList> {
  if (!isNativeShell()) return { sessions: [], filteredShortChatCount: 0, totalTracked: 0 };
  return invoke<AiSquadList>("list_ai_squad_sessions", { quietFilter });
}

export async function upsertAiSquadEvent(event: AiSquadEventInput): Promise<AiSquadSession | null> {
  if (!isNativeShell()) return null;
  return invoke<AiSquadSession>("upsert_ai_squad_event", { event });
}

export async function detectLocalAiTools(): Promise<AiIntegrationStatus[]> {
  if (isNativeShell()) return invoke<AiIntegrationStatus[]>("detect_local_ai_tools");
  return [
    {
      id: "claude-code",
      tool: "claude",
      name: "Claude Code",
      configPath: "~/.claude/settings.json",
      integrationMode: "Hooks + MCP",
      installed: true,
      connected: true,
    },
    {
      id: "cursor",
      tool: "cursor",
      name: "Cursor IDE",
      configPath: "~/.cursor/mcp.json",
      integrationMode: "MCP Server",
      installed: true,
      connected: false,
    },
  ];
}

export function aiToolColor(tool: string | null | undefined): string {
  return TOOL_COLORS[String(tool ?? "").toLowerCase()] ?? OTHER_TOOL_COLOR;
}

function statusRank(status: string): number {
  return aiSquadStatusOrder[status] ?? Object.keys(aiSquadStatusOrder).length;
}

/** A sorted copy: by status, then the longest-running first; ties keep their order. */
export function sortSquadSessions(sessions: readonly AiSquadSession[]): AiSquadSession[] {
  return sessions
    .map((session, index) => ({ session, index }))
    .sort(
      (a, b) =>
        statusRank(a.session.status) - statusRank(b.session.status) ||
        b.session.elapsedSecs - a.session.elapsedSecs ||
        a.index - b.index,
    )
    .map((entry) => entry.session);
}

const EMPTY_SUMMARY: AiSquadSummary = {
  primary: null,
  moodOverride: null,
  suppressed: false,
  activeCount: 0,
  pendingApprovalCount: 0,
  failedCount: 0,
  visibleDots: [],
};

export function aggregateAiSquad(
  sessions: readonly AiSquadSession[],
  prefs: AiSquadPrefs,
  context: AiSquadContext = {},
): AiSquadSummary {
  if (!prefs.aiSquadEnabled) return { ...EMPTY_SUMMARY, visibleDots: [] };
  const kept = prefs.aiSquadQuietFilter ? sessions.filter((s) => s.promoted) : sessions;
  const sorted = sortSquadSessions(kept);
  const approvals = sorted.filter((s) => s.status === "needs_approval");
  const failures = sorted.filter((s) => s.status === "failed");
  const completions = sorted.filter((s) => s.status === "completed");
  const runners = sorted.filter((s) => s.status === "running");
  const suppressed = Boolean(prefs.aiSquadForegroundSuppress && context.foregroundIsTarget);
  const threshold = context.longTaskThresholdSecs ?? 15;
  const longCompletion =
    prefs.aiSquadLongTaskCelebrate && completions.length > 0 && completions[0].elapsedSecs >= threshold;

  const focusedRunner = runners.find((s) => s.sessionId === context.focusedSessionId);
  const primary =
    approvals[0] ??
    failures[0] ??
    (longCompletion ? completions[0] : undefined) ??
    focusedRunner ??
    runners[0] ??
    sorted[0] ??
    null;

  let moodOverride: AiSquadMood | null = null;
  if (prefs.aiSquadPetSync && !suppressed && sorted.length > 0) {
    if (approvals.length > 0 || failures.length > 0) moodOverride = "reminder";
    else if (longCompletion) moodOverride = "celebrating";
    else if (runners.length > 0) moodOverride = "focusing";
  }

  return {
    primary,
    moodOverride,
    suppressed,
    activeCount: approvals.length + failures.length + runners.length,
    pendingApprovalCount: approvals.length,
    failedCount: failures.length,
    visibleDots: sorted.slice(0, 3).map((s) => aiToolColor(s.tool)),
  };
}
