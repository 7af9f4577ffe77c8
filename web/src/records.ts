// The application's records as the pages see them: the JSON forms of the native commands'
// arguments and results, the event payloads and the export document. Keys and their order
// follow the native records; `null` stands where a native field holds none.

export type Priority = "P0" | "P1" | "P2" | "P3";
export type TaskStatus = "pending" | "completed" | "abandoned";
export type Recurrence = "daily" | "weekdays" | "weekly";
export type FocusState = "focusing" | "waiting" | "needs_attention";

export interface Subtask {
  id: string;
  taskId: string;
  title: string;
  completed: boolean;
  sortOrder: number;
  createdAt: string;
}

export interface Task {
  id: string;
  title: string;
  /** P0 to P3 as the store writes it; read unchecked. */
  priority: Priority | string;
  estimatedMin: number | null;
  startAt: string | null;
  dueAt: string | null;
  notes: string | null;
  /** Logical date "YYYY-MM-DD". */
  scheduledDate: string;
  recurrence: Recurrence | string | null;
  status: TaskStatus | string;
  isFocused: boolean;
  /** Set while the focus timer runs; null while paused or out of focus. */
  focusStartedAt: string | null;
  focusState: FocusState | string;
  attentionMessage: string | null;
  sourceApp: string | null;
  sourceBundleId: string | null;
  sourceWindowTitle: string | null;
  sourcePid: number | null;
  sourceCwd: string | null;
  actualSec: number;
  manualOrder: number;
  createdAt: string;
  updatedAt: string;
  completedAt: string | null;
  deletedAt: string | null;
  subtasks: Subtask[];
}

/** A span of the local day, "HH:MM" to "HH:MM"; an end before the start runs past midnight. */
export interface QuietTimeRange {
  startTime: string;
  endTime: string;
}

export interface PeriodicReminder {
  id: string;
  title: string;
  intervalMin: number;
  startTime: string;
  endTime: string;
  weekdaysOnly: boolean;
  enabled: boolean;
  quietRanges: QuietTimeRange[];
}

export type SortMode = "smart" | "manual";
export type WindowMode = "panel" | "capsule";
export type CapsuleSize = "compact" | "standard" | "large";
export type DockEdge = "none" | "top" | "left" | "right";
export type ReminderPosition = "top-right" | "top-left" | "top-center" | "bottom-right" | "bottom-left" | "custom";
export type LanguageSetting = "auto" | "zh-CN" | "en";

export interface Settings {
  opacity: number;
  dailyCapacityMin: number;
  rolloverHour: number;
  sortMode: SortMode | string;
  showCapsuleTimer: boolean;
  soundEnabled: boolean;
  autostartEnabled: boolean;
  windowMode: WindowMode | string;
  periodicReminders: PeriodicReminder[];
  shortcutQuickCapture: string;
  shortcutClickThrough: string;
  shortcutToggleMode: string;
  remindersMuted: boolean;
  remindersMutedUntil: string | null;
  panelX: number | null;
  panelY: number | null;
  panelWidth: number | null;
  panelHeight: number | null;
  capsuleX: number | null;
  capsuleY: number | null;
  capsuleOpacity: number;
  capsuleSize: CapsuleSize | string;
  capsuleShowOverFullscreen: boolean;
  capsuleAutoHide: boolean;
  capsuleEdgePeek: boolean;
  capsuleEdgePeekIntervalMin: number;
  capsuleDockEdge: DockEdge | string;
  reminderPosition: ReminderPosition | string;
  reminderX: number | null;
  reminderY: number | null;
  language: LanguageSetting | string;
  aiApiEnabled: boolean;
  aiApiPort: number;
  aiApiToken: string;
  autoCompleteOnSubtasksDone: boolean;
}

/** The one default reminder; a new list on each call. */
export function defaultPeriodicReminders(): PeriodicReminder[] {
  return [
    {
      id: "rest-default",
      title: "久坐休息，起来活动一下",
      intervalMin: 60,
      startTime: "09:00",
      endTime: "18:00",
      weekdaysOnly: true,
      enabled: true,
      quietRanges: [{ startTime: "12:00", endTime: "13:30" }],
    },
  ];
}

/** The record of defaults, equal to the native `settings_default`; a new record on each call. */
export function settingsDefault(): Settings {
  return {
    opacity: 0.92,
    dailyCapacityMin: 480,
    rolloverHour: 4,
    sortMode: "smart",
    showCapsuleTimer: false,
    soundEnabled: true,
    autostartEnabled: false,
    windowMode: "panel",
    periodicReminders: defaultPeriodicReminders(),
    shortcutQuickCapture: "Alt+Space",
    shortcutClickThrough: "Alt+L",
    shortcutToggleMode: "Alt+M",
    remindersMuted: false,
    remindersMutedUntil: null,
    panelX: null,
    panelY: null,
    panelWidth: null,
    panelHeight: null,
    capsuleX: null,
    capsuleY: null,
    capsuleOpacity: 0.84,
    capsuleSize: "standard",
    capsuleShowOverFullscreen: true,
    capsuleAutoHide: true,
    capsuleEdgePeek: true,
    capsuleEdgePeekIntervalMin: 15,
    capsuleDockEdge: "none",
    reminderPosition: "top-right",
    reminderX: null,
    reminderY: null,
    language: "auto",
    aiApiEnabled: true,
    aiApiPort: 21740,
    aiApiToken: "",
    autoCompleteOnSubtasksDone: true,
  };
}

export interface DbStatus {
  dbOk: boolean;
  dbPath: string;
  /** "YYYY-MM-DD" of the newest backup; null without backups. */
  lastBackupAt: string | null;
  backupCount: number;
}

/** The result of `get_snapshot`. */
export interface Snapshot {
  logicalToday: string;
  todayTasks: Task[];
  rolloverTasks: Task[];
  upcomingTasks: Task[];
  todayFocusedSec: number;
  settings: Settings;
  backupStatus: DbStatus;
}

/** The argument `input` of `create_task`; an absent key and null both mean none. */
export interface CreateTaskInput {
  title: string;
  priority?: string | null;
  estimatedMin?: number | null;
  startAt?: string | null;
  dueAt?: string | null;
  notes?: string | null;
  scheduledDate: string;
  recurrence?: string | null;
  sourceApp?: string | null;
}

/**
 * The argument `input` of `update_task`. `title`, `priority`, `scheduledDate`: absent or null
 * keeps the stored value. `estimatedMin`, `startAt`, `dueAt`, `notes`, `recurrence`: absent
 * keeps, null clears, a value sets.
 */
export interface UpdateTaskInput {
  id: string;
  title?: string | null;
  priority?: string | null;
  estimatedMin?: number | null;
  startAt?: string | null;
  dueAt?: string | null;
  notes?: string | null;
  scheduledDate?: string | null;
  recurrence?: string | null;
}

// ---- AI squad ----

/** The argument `event` of `upsert_ai_squad_event`. */
export interface AiSquadEventInput {
  sessionId: string;
  tool: string;
  repo?: string | null;
  stage?: string | null;
  status?: string | null;
  prompt?: string | null;
  errorMsg?: string | null;
  boundTaskId?: string | null;
  toolCalls?: number | null;
  sourceApp?: string | null;
  sourceBundleId?: string | null;
  sourceWindowTitle?: string | null;
  sourcePid?: number | null;
  sourceCwd?: string | null;
}

/** In the order in which listings sort sessions. */
export const AI_SQUAD_STATUSES = ["needs_approval", "failed", "completed", "running", "idle"] as const;
export type AiSquadStatus = (typeof AI_SQUAD_STATUSES)[number];

export interface SourceMetadata {
  sourceApp: string | null;
  sourceBundleId: string | null;
  sourceWindowTitle: string | null;
  sourcePid: number | null;
  sourceCwd: string | null;
}

export interface AiSquadSession {
  sessionId: string;
  tool: string;
  repo: string;
  stage: string;
  status: AiSquadStatus;
  prompt: string | null;
  errorMsg: string | null;
  boundTaskId: string | null;
  /** Unix seconds. */
  startedAt: number;
  /** Unix seconds. */
  updatedAt: number;
  elapsedSecs: number;
  promoted: boolean;
  toolCalls: number;
  source: SourceMetadata;
}

/** The result of `list_ai_squad_sessions`. */
export interface AiSquadList {
  sessions: AiSquadSession[];
  filteredShortChatCount: number;
  totalTracked: number;
}

/** One element of the result of `detect_local_ai_tools`. */
export interface AiIntegrationStatus {
  id: string;
  tool: string;
  name: string;
  configPath: string;
  integrationMode: string;
  installed: boolean;
  connected: boolean;
}

/** The result of `get_ai_integration_info` and `regenerate_ai_api_token`. */
export interface AiIntegrationInfo {
  enabled: boolean;
  running: boolean;
  host: string;
  port: number;
  baseUrl: string;
  token: string;
  binaryPath: string;
  mcpConfigJson: string;
  cliExample: string;
  curlExample: string;
  /** Why the last start of the local API failed; null once one succeeds or it is switched off. */
  startError: string | null;
}

// ---- Popup windows ----

export type ReminderPopupKind = "periodic" | "task";

/** The argument `payload` of `show_reminder_popup`; "reminder-popup-data"; `get_reminder_popup`. */
export interface ReminderPopupPayload {
  kind: ReminderPopupKind | string;
  id: string;
  title: string;
  subtitle: string;
  taskId: string | null;
  isPreview: boolean;
  /** Set by the native side; the pages leave it out. */
  dockEdge?: DockEdge | string | null;
}

export type CapsulePreviewKind = "size" | "edge_peek";

/** The argument `payload` of `show_capsule_preview`; "capsule-preview-data". */
export interface CapsulePreviewPayload {
  kind: CapsulePreviewKind | string;
  capsuleSize: CapsuleSize | string;
  dockEdge: DockEdge | string;
  opacity: number;
  locale: "zh-CN" | "en" | string | null;
  /** Milliseconds since the epoch at the request; tells one run from the next. */
  runId: number;
}

export type ReminderPopupActionName = "dismiss" | "snooze_10m" | "defer_1h" | "focus_task";

/** The payload of "reminder-popup-action". */
export interface ReminderPopupAction {
  action: ReminderPopupActionName | string;
  kind: string;
  id: string;
  taskId: string | null;
  isPreview: boolean;
}

// ---- Files ----

/** `api.json`, the discovery file of the local API. */
export interface ApiDiscovery {
  host: string;
  port: number;
  token: string;
  pid: number;
  version: string;
}
