// The capsule's test kit: its props with spy callbacks, tasks in focus, a fake shell that answers
// the window commands, and the fake timers every capsule test runs on.
import { act, cleanup } from "@testing-library/react";
import { afterEach, beforeEach, vi } from "vitest";
import type { CapsuleViewProps } from "../AppRoot/viewProps";
import { settingsDefault, type Settings, type Task } from "../records";
import { installFakeShell, type FakeShell } from "../testing/fakeShell";
import { testTask } from "../testing/tasks";
import { CAPSULE_FIRST_HINT_KEY } from "./capsuleModel";

/** The fake shell that `nativeShell` installed for the running test, if any. */
export let shell: FakeShell | null = null;

export async function advance(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

export function props(over: Partial<CapsuleViewProps> = {}, settings: Partial<Settings> = {}): CapsuleViewProps {
  const async = () => vi.fn(async () => {});
  return {
    focusedTasks: [],
    todayPendingTasks: [],
    todayCompletedCount: 0,
    todayFocusedSec: 1500,
    settings: { ...settingsDefault(), capsuleDockEdge: "none", ...settings },
    locale: "en",
    activePeriodicReminder: null,
    activeTaskAlert: null,
    latestAiActivity: null,
    onDismissPeriodic: vi.fn(),
    onSnoozePeriodic: vi.fn(),
    onDismissTaskAlert: vi.fn(),
    onFocusAlertTask: async(),
    onDeferAlertTask: async(),
    onExpandPanel: async(),
    onToggleFocus: async(),
    onStopFocus: async(),
    onToggleComplete: async(),
    onUndoComplete: async(),
    onToggleSubtask: async(),
    onAddSubtask: async(),
    onSetFocusState: async(),
    onJumpToSource: async(),
    onQuickCreateAndFocus: async(),
    onUpdateEstimate: vi.fn(),
    ...over,
  };
}

export function focused(id: string, over: Partial<Task> = {}): Task {
  return testTask(id, { isFocused: true, ...over });
}

export function layoutCalls() {
  return (shell?.calls ?? []).filter((c) => c.cmd === "set_capsule_layout").map((c) => c.args);
}

export function collapseCalls() {
  return (shell?.calls ?? []).filter((c) => c.cmd === "set_capsule_collapsed").map((c) => c.args);
}

export function nativeShell(over: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  shell = installFakeShell({
    set_capsule_layout: () => "top",
    set_capsule_collapsed: (args) => args.collapsed,
    list_ai_squad_sessions: () => ({ sessions: [], filteredShortChatCount: 0, totalTracked: 0 }),
    ...over,
  });
  return shell;
}

/** Fake timers, a fresh storage with the first-use hint seen, and frames that run as timers. */
export function setUpCapsuleTests() {
  beforeEach(() => {
    vi.useFakeTimers({ shouldAdvanceTime: false });
    localStorage.clear();
    localStorage.setItem(CAPSULE_FIRST_HINT_KEY, "1");
    vi.spyOn(window, "requestAnimationFrame").mockImplementation(
      (cb) => setTimeout(() => cb(0), 0) as unknown as number,
    );
  });

  afterEach(() => {
    cleanup();
    shell?.remove();
    shell = null;
    vi.restoreAllMocks();
    vi.useRealTimers();
  });
}
