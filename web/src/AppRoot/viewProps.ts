// What the root component hands its two views of the main window, by property name.
import type { PeriodicReminder, Settings, Snapshot, Task } from "../records";
import type { BackendApiClient } from "../lib/backendApi";
import type { Locale } from "../lib/dates";
import type { RecentDeletedTask } from "./recentDeleted";

export interface ActiveTaskAlert {
  id: string;
  taskId: string | null;
  title: string;
  subtitle: string;
  isPreview: boolean;
}

export interface AiActivityEntry {
  id: string;
  kind: string;
  taskId: string | null;
  title: string;
  sourceApp: string | null;
  detail: string;
  /** Milliseconds since the epoch. */
  timestamp: number;
}

/** The task actions that both views share. */
export interface SharedTaskActions {
  onDismissPeriodic: () => void;
  onSnoozePeriodic: () => void;
  onDismissTaskAlert: () => void;
  onFocusAlertTask: (taskId: string) => Promise<void>;
  onDeferAlertTask: (taskId: string) => Promise<void>;
  onToggleFocus: (id: string) => Promise<void>;
  onStopFocus: (id: string) => Promise<void>;
  onToggleSubtask: (subtaskId: string) => Promise<void>;
  onUpdateEstimate: (id: string, minutes: number | null) => void;
  onSetFocusState: (id: string, state: string, message?: string | null) => Promise<void>;
  onJumpToSource: (id: string) => Promise<void>;
}

export interface MainPanelProps extends SharedTaskActions {
  /** The command client of the panel's own commands; the root hands in its own. */
  api?: BackendApiClient;
  /** Shows an error text for 3 s, as the root's optimistic actions do. */
  onShowError?: (text: string) => void;
  snapshot: Snapshot;
  todayFocusedSec: number;
  locale: Locale;
  clickThrough: boolean;
  activePeriodicReminder: PeriodicReminder | null;
  activeTaskAlert: ActiveTaskAlert | null;
  aiActivities: AiActivityEntry[];
  activeAiRibbon: AiActivityEntry | null;
  aiHighlightedTaskIds: string[];
  onDismissAiRibbon: () => void;
  onPauseAiRibbon: (paused: boolean) => void;
  onUndoAiActivity: (entry: AiActivityEntry) => Promise<void>;
  onSimulateAiActivity: () => Promise<void>;
  onPreviewPeriodic: () => Promise<void>;
  onPreviewTaskAlert: () => Promise<void>;
  onRefresh: () => Promise<void>;
  onSaveSettings: (settings: Settings) => Promise<void>;
  onCollapseCapsule: () => Promise<void>;
  onToggleCompleteWithUndo: (task: Task) => Promise<void>;
  presentationDnd: boolean;
  onTogglePresentationDnd: () => Promise<void>;
  onClearOnboardingTasks: () => Promise<void>;
  onReplayOnboardingTasks: () => Promise<void>;
  recentDeletedTasks: RecentDeletedTask[];
  onRestoreDeletedTask: (id: string) => Promise<void>;
  onSoftDeleteWithUndo: (task: Task) => Promise<void>;
  onAddToFocusQueue: (id: string) => Promise<void>;
  onReorderSubtasks: (taskId: string, orderedIds: string[]) => Promise<void>;
}

export interface CapsuleViewProps extends SharedTaskActions {
  focusedTasks: Task[];
  todayPendingTasks: Task[];
  todayCompletedCount: number;
  todayFocusedSec: number;
  settings: Settings;
  locale: Locale;
  activePeriodicReminder: PeriodicReminder | null;
  activeTaskAlert: ActiveTaskAlert | null;
  latestAiActivity: AiActivityEntry | null;
  onExpandPanel: () => Promise<void>;
  onToggleComplete: (id: string) => Promise<void>;
  onUndoComplete: (id: string) => Promise<void>;
  onAddSubtask: (taskId: string, title: string) => Promise<void>;
  onQuickCreateAndFocus: (text: string) => Promise<void>;
}
