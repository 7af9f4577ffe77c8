// The store of the browser preview: tasks, settings and daily focus totals in local storage,
// following the native store's rules closely enough to run and design every page without it.
import type {
  AiIntegrationInfo,
  CreateTaskInput,
  Settings,
  Snapshot,
  Subtask,
  Task,
  UpdateTaskInput,
} from "../records";
import { storeErrors } from "../contract/nativeContract";
import { settingsDefault } from "../records";
import {
  addDaysToDate,
  clampRolloverHour,
  logicalDate,
  logicalDayStart,
  nextOccurrenceDate,
  normalizeRecurrence,
  shiftTaskToDate,
} from "./dates";

export const PREVIEW_TASKS_KEY = "orvane_dev_tasks";
export const PREVIEW_SETTINGS_KEY = "orvane_dev_settings";
export const DAILY_FOCUS_KEY = "orvane_daily_focus_v1";
/** Sent on the window after every write of tasks or settings. */
export const PREVIEW_UPDATED_EVENT = "orvane-dev-updated";

// The store's own texts, so that a page shows the same error in the preview as in the shell.
export const FOCUS_LIMIT_ERROR = storeErrors.focusLimitReached;
export const TASK_NOT_FOUND = "Task not found";
export const EMPTY_TITLE_ERROR = storeErrors.emptyTitle;
export const EMPTY_SUBTASK_TITLE_ERROR = storeErrors.emptySubtaskTitle;
export const DUPLICATE_SHORTCUTS_ERROR = "3 个全局快捷键不能重复";

/** Placeholder token of the preview's local API; the preview has no real API to guard. */
export const PREVIEW_API_TOKEN = "mock-local-secret";
const PREVIEW_BINARY_PATH = "/Applications/Velloran.app/Contents/MacOS/Velloran";
const DEFAULT_API_PORT = 21740;
const FOCUS_LIMIT = 4;
const HOUR_MS = 3_600_000;
const DAY_MS = 86_400_000;

export function previewSettingsDefault(): Settings {
  return { ...settingsDefault(), aiApiToken: PREVIEW_API_TOKEN };
}

function parseJson(text: string | null): unknown {
  if (text === null) return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function instantMs(text: string | null | undefined): number | null {
  if (!text) return null;
  const ms = new Date(text).getTime();
  return Number.isNaN(ms) ? null : ms;
}

function randomId(): string {
  return crypto.randomUUID();
}

function trimmedOrFail(title: string | null | undefined, error: string): string {
  const trimmed = (title ?? "").trim();
  if (trimmed === "") throw new Error(error);
  return trimmed;
}

export interface PreviewStoreOptions {
  storage: Storage;
  now?: () => Date;
  /** Where `orvane-dev-updated` goes; the window when there is one. */
  events?: EventTarget | null;
}

export class PreviewStore {
  private readonly storage: Storage;
  private readonly clock: () => Date;
  private readonly events: EventTarget | null;

  constructor(options: PreviewStoreOptions) {
    this.storage = options.storage;
    this.clock = options.now ?? (() => new Date());
    this.events = options.events === undefined ? (typeof window === "undefined" ? null : window) : options.events;
  }

  // ---- storage ----

  readTasks(): Task[] {
    const value = parseJson(this.storage.getItem(PREVIEW_TASKS_KEY));
    return Array.isArray(value) ? (value as Task[]) : [];
  }

  private writeTasks(tasks: Task[]): void {
    this.storage.setItem(PREVIEW_TASKS_KEY, JSON.stringify(tasks));
    this.announce();
  }

  readSettings(): Settings {
    const value = parseJson(this.storage.getItem(PREVIEW_SETTINGS_KEY));
    return isRecord(value)
      ? { ...previewSettingsDefault(), ...(value as Partial<Settings>) }
      : previewSettingsDefault();
  }

  private writeSettings(settings: Settings): Settings {
    this.storage.setItem(PREVIEW_SETTINGS_KEY, JSON.stringify(settings));
    this.announce();
    return settings;
  }

  readFocusTotals(): Record<string, number> {
    const value = parseJson(this.storage.getItem(DAILY_FOCUS_KEY));
    return isRecord(value) ? (value as Record<string, number>) : {};
  }

  private writeFocusTotals(totals: Record<string, number>): void {
    try {
      this.storage.setItem(DAILY_FOCUS_KEY, JSON.stringify(totals));
    } catch {
      // Focus totals are a convenience of the preview; a full storage must not fail the action.
    }
  }

  private announce(): void {
    this.events?.dispatchEvent(new CustomEvent(PREVIEW_UPDATED_EVENT));
  }

  /**
   * Books a focus interval into the per-day totals, split at logical-day boundaries, and
   * returns its whole seconds.
   */
  accrueFocus(startedAt: string | null | undefined, now: Date, rolloverHour: number): number {
    const start = instantMs(startedAt);
    const end = now.getTime();
    if (start === null || end <= start) return 0;
    const hour = clampRolloverHour(rolloverHour);
    const totals = this.readFocusTotals();
    let w = start;
    while (w < end) {
      const day = logicalDate(new Date(w), hour);
      const boundary = logicalDayStart(addDaysToDate(day, 1), hour);
      const pieceEnd = boundary > w && boundary < end ? boundary : end;
      const seconds = Math.floor((pieceEnd - w) / 1000);
      if (seconds > 0) totals[day] = (Number(totals[day]) || 0) + seconds;
      w = pieceEnd;
    }
    this.writeFocusTotals(totals);
    return Math.floor((end - start) / 1000);
  }

  // ---- helpers over one task ----

  private rolloverHour(): number {
    return this.readSettings().rolloverHour;
  }

  /** Ends a running interval of `task` (if any) and books it. */
  private accrueRunning(task: Task, now: Date): void {
    if (!task.focusStartedAt) return;
    task.actualSec = (task.actualSec || 0) + this.accrueFocus(task.focusStartedAt, now, this.rolloverHour());
    task.focusStartedAt = null;
  }

  /** Runs `change` on the task with `id` and stores the list; rejects when there is none. */
  private changeTask(id: string, change: (task: Task, tasks: Task[], now: Date) => void): Task {
    const tasks = this.readTasks();
    const task = tasks.find((t) => t.id === id);
    if (!task) throw new Error(TASK_NOT_FOUND);
    change(task, tasks, this.clock());
    this.writeTasks(tasks);
    return task;
  }

  private nextManualOrder(tasks: Task[]): number {
    return tasks.length === 0 ? 0 : Math.max(...tasks.map((t) => Number(t.manualOrder) || 0)) + 1;
  }

  // ---- the methods the command client calls ----

  getSnapshot(logicalToday: string): Snapshot {
    const live = this.readTasks().filter((t) => !t.deletedAt);
    const horizon = addDaysToDate(logicalToday, 7);
    const upcoming = live
      .filter((t) => t.status === "pending" && t.scheduledDate > logicalToday && t.scheduledDate <= horizon)
      .sort((a, b) =>
        a.scheduledDate < b.scheduledDate ? -1 : a.scheduledDate > b.scheduledDate ? 1 : a.manualOrder - b.manualOrder,
      );
    return {
      logicalToday,
      todayTasks: live.filter((t) => t.scheduledDate === logicalToday && t.status !== "abandoned"),
      rolloverTasks: live.filter((t) => t.scheduledDate < logicalToday && t.status === "pending"),
      upcomingTasks: upcoming,
      todayFocusedSec: Number(this.readFocusTotals()[logicalToday]) || 0,
      settings: this.readSettings(),
      backupStatus: { dbOk: true, dbPath: "localStorage (浏览器预览模式)", lastBackupAt: logicalToday, backupCount: 1 },
    };
  }

  historyTasks(): Task[] {
    return this.readTasks().filter((t) => !t.deletedAt);
  }

  createTask(input: CreateTaskInput): Task {
    const title = trimmedOrFail(input.title, EMPTY_TITLE_ERROR);
    const tasks = this.readTasks();
    const now = this.clock().toISOString();
    const task: Task = {
      id: randomId(),
      title,
      priority: input.priority ?? "P2",
      estimatedMin: input.estimatedMin ?? null,
      startAt: input.startAt ?? null,
      dueAt: input.dueAt ?? null,
      notes: input.notes ?? null,
      scheduledDate: input.scheduledDate,
      recurrence: normalizeRecurrence(input.recurrence),
      status: "pending",
      isFocused: false,
      focusStartedAt: null,
      focusState: "focusing",
      attentionMessage: null,
      sourceApp: input.sourceApp ?? null,
      sourceBundleId: null,
      sourceWindowTitle: null,
      sourcePid: null,
      sourceCwd: null,
      actualSec: 0,
      manualOrder: this.nextManualOrder(tasks),
      createdAt: now,
      updatedAt: now,
      completedAt: null,
      deletedAt: null,
      subtasks: [],
    };
    tasks.push(task);
    this.writeTasks(tasks);
    return task;
  }

  updateTask(input: UpdateTaskInput): Task {
    const title =
      input.title === undefined || input.title === null ? null : trimmedOrFail(input.title, EMPTY_TITLE_ERROR);
    return this.changeTask(input.id, (task, _tasks, now) => {
      if (title !== null) task.title = title;
      if (input.priority !== undefined && input.priority !== null) task.priority = input.priority;
      if (input.scheduledDate !== undefined && input.scheduledDate !== null) task.scheduledDate = input.scheduledDate;
      if (input.estimatedMin !== undefined) task.estimatedMin = input.estimatedMin;
      if (input.startAt !== undefined) task.startAt = input.startAt;
      if (input.dueAt !== undefined) task.dueAt = input.dueAt;
      if (input.notes !== undefined) task.notes = input.notes;
      if (input.recurrence !== undefined) task.recurrence = normalizeRecurrence(input.recurrence);
      task.updatedAt = now.toISOString();
    });
  }

  toggleComplete(id: string): Task {
    const tasks = this.readTasks();
    const task = tasks.find((t) => t.id === id);
    if (!task) throw new Error(TASK_NOT_FOUND);
    const now = this.clock();
    const stamp = now.toISOString();
    if (task.status === "completed") {
      task.status = "pending";
      task.completedAt = null;
      if (task.focusStartedAt) {
        // Reopened while a timer ran: book what ran and keep it running from now.
        this.accrueRunning(task, now);
        task.focusStartedAt = stamp;
      }
    } else {
      this.accrueRunning(task, now);
      task.status = "completed";
      task.isFocused = false;
      task.focusStartedAt = null;
      task.completedAt = stamp;
    }
    task.updatedAt = stamp;
    const recurrence = normalizeRecurrence(task.recurrence);
    if (task.status === "completed" && recurrence) {
      const next = nextOccurrenceDate(task.scheduledDate, recurrence, logicalDate(now, this.rolloverHour()));
      const exists = tasks.some(
        (t) =>
          !t.deletedAt &&
          t.status === "pending" &&
          t.title === task.title &&
          t.scheduledDate === next &&
          normalizeRecurrence(t.recurrence) === recurrence,
      );
      if (!exists) tasks.push(this.nextCopy(task, next, tasks, stamp));
    }
    this.writeTasks(tasks);
    return task;
  }

  private nextCopy(task: Task, date: string, tasks: Task[], stamp: string): Task {
    const id = randomId();
    const shifted = shiftTaskToDate(task.startAt, task.dueAt, task.scheduledDate, date);
    const subtasks: Subtask[] = task.subtasks.map((s, position) => ({
      id: randomId(),
      taskId: id,
      title: s.title,
      completed: false,
      sortOrder: position,
      createdAt: stamp,
    }));
    return {
      ...task,
      id,
      scheduledDate: date,
      startAt: shifted.startAt,
      dueAt: shifted.dueAt,
      status: "pending",
      isFocused: false,
      focusStartedAt: null,
      focusState: "focusing",
      attentionMessage: null,
      actualSec: 0,
      manualOrder: this.nextManualOrder(tasks),
      createdAt: stamp,
      updatedAt: stamp,
      completedAt: null,
      deletedAt: null,
      subtasks,
    };
  }

  setTaskCompleted(id: string, completed: boolean): Task {
    const task = this.readTasks().find((t) => t.id === id);
    if (!task) throw new Error(TASK_NOT_FOUND);
    if (completed ? task.status === "completed" : task.status === "pending") return task;
    if (!completed && task.status === "abandoned") {
      return this.changeTask(id, (t, _tasks, now) => {
        t.status = "pending";
        t.completedAt = null;
        t.updatedAt = now.toISOString();
      });
    }
    return this.toggleComplete(id);
  }

  toggleFocus(id: string): Task {
    return this.changeTask(id, (task, tasks, now) => {
      if (task.isFocused && task.focusStartedAt) {
        this.accrueRunning(task, now);
      } else if (task.isFocused) {
        task.focusStartedAt = now.toISOString();
      } else {
        const focused = tasks.filter((t) => !t.deletedAt && t.status === "pending" && t.isFocused).length;
        if (focused >= FOCUS_LIMIT) throw new Error(FOCUS_LIMIT_ERROR);
        task.isFocused = true;
        task.focusStartedAt = now.toISOString();
      }
      task.updatedAt = now.toISOString();
    });
  }

  stopFocus(id: string): Task {
    return this.changeTask(id, (task, _tasks, now) => {
      this.accrueRunning(task, now);
      task.isFocused = false;
      task.focusState = "focusing";
      task.attentionMessage = null;
      task.updatedAt = now.toISOString();
    });
  }

  setFocusState(id: string, focusState: string, attentionMessage: string | null | undefined): Task {
    return this.changeTask(id, (task, _tasks, now) => {
      if (focusState === "focusing") {
        task.attentionMessage = null;
        task.focusStartedAt = task.focusStartedAt ?? now.toISOString();
      } else {
        this.accrueRunning(task, now);
        task.attentionMessage = attentionMessage ?? task.attentionMessage;
      }
      task.focusState = focusState;
      task.updatedAt = now.toISOString();
    });
  }

  softDeleteTask(id: string): void {
    const tasks = this.readTasks();
    const task = tasks.find((t) => t.id === id);
    if (!task) return;
    const now = this.clock();
    this.accrueRunning(task, now);
    task.deletedAt = now.toISOString();
    task.isFocused = false;
    task.updatedAt = now.toISOString();
    this.writeTasks(tasks);
  }

  restoreTask(id: string): Task {
    return this.changeTask(id, (task, _tasks, now) => {
      task.deletedAt = null;
      task.updatedAt = now.toISOString();
    });
  }

  deferTask(id: string, mode: string, logicalToday: string): Task {
    return this.changeTask(id, (task, _tasks, now) => {
      if (mode === "+1h") {
        const due = instantMs(task.dueAt);
        task.dueAt = new Date(Math.max(due ?? now.getTime(), now.getTime()) + HOUR_MS).toISOString();
        task.scheduledDate = logicalToday;
      } else {
        const move = (text: string | null) => {
          const ms = instantMs(text);
          return ms === null ? null : new Date(ms + DAY_MS).toISOString();
        };
        task.scheduledDate = addDaysToDate(logicalToday, 1);
        task.startAt = move(task.startAt);
        task.dueAt = move(task.dueAt);
        this.accrueRunning(task, now);
        task.isFocused = false;
      }
      task.updatedAt = now.toISOString();
    });
  }

  rolloverTasks(action: string, ids: readonly string[], logicalToday: string): void {
    const tasks = this.readTasks();
    const stamp = this.clock().toISOString();
    for (const task of tasks) {
      if (!ids.includes(task.id) || task.status !== "pending") continue;
      if (action === "move_all") {
        task.scheduledDate = logicalToday;
        task.updatedAt = stamp;
      } else {
        task.status = "abandoned";
        task.isFocused = false;
        task.focusStartedAt = null;
      }
    }
    this.writeTasks(tasks);
  }

  reorderTasks(orderedIds: readonly string[]): void {
    const tasks = this.readTasks();
    for (const task of tasks) {
      const position = orderedIds.indexOf(task.id);
      if (position >= 0) task.manualOrder = position;
    }
    this.writeTasks(tasks);
  }

  addSubtask(taskId: string, title: string): Subtask {
    const trimmed = trimmedOrFail(title, EMPTY_SUBTASK_TITLE_ERROR);
    let added: Subtask | undefined;
    this.changeTask(taskId, (task, _tasks, now) => {
      added = {
        id: randomId(),
        taskId,
        title: trimmed,
        completed: false,
        sortOrder: task.subtasks.length,
        createdAt: now.toISOString(),
      };
      task.subtasks.push(added);
    });
    return added!;
  }

  toggleSubtask(subtaskId: string): void {
    const tasks = this.readTasks();
    const autoComplete = this.readSettings().autoCompleteOnSubtasksDone !== false;
    let parent: Task | undefined;
    for (const task of tasks) {
      for (const subtask of task.subtasks) {
        if (subtask.id === subtaskId) {
          subtask.completed = !subtask.completed;
          parent = task;
        }
      }
    }
    this.writeTasks(tasks);
    if (!parent || !autoComplete || parent.subtasks.length === 0) return;
    const allDone = parent.subtasks.every((s) => s.completed);
    if ((allDone && parent.status === "pending") || (!allDone && parent.status === "completed")) {
      this.toggleComplete(parent.id);
    }
  }

  deleteSubtask(subtaskId: string): void {
    const tasks = this.readTasks();
    for (const task of tasks) task.subtasks = task.subtasks.filter((s) => s.id !== subtaskId);
    this.writeTasks(tasks);
  }

  reorderSubtasks(taskId: string, orderedIds: readonly string[]): void {
    const tasks = this.readTasks();
    const task = tasks.find((t) => t.id === taskId);
    if (!task) return;
    const rank = (s: Subtask) => {
      const position = orderedIds.indexOf(s.id);
      return position >= 0 ? position : 999;
    };
    task.subtasks = [...task.subtasks]
      .sort((a, b) => rank(a) - rank(b))
      .map((s, position) => ({ ...s, sortOrder: position }));
    task.updatedAt = this.clock().toISOString();
    this.writeTasks(tasks);
  }

  saveSettings(settings: Settings): Settings {
    return this.writeSettings(settings);
  }

  setWindowMode(mode: string): string {
    this.writeSettings({ ...this.readSettings(), windowMode: mode });
    return mode;
  }

  resetPanelSize(): Settings {
    return this.writeSettings({ ...this.readSettings(), panelWidth: null, panelHeight: null });
  }

  updateShortcuts(quickCapture: string, clickThrough: string, toggleMode: string): Settings {
    if (quickCapture === clickThrough || quickCapture === toggleMode || clickThrough === toggleMode) {
      throw new Error(DUPLICATE_SHORTCUTS_ERROR);
    }
    return this.writeSettings({
      ...this.readSettings(),
      shortcutQuickCapture: quickCapture,
      shortcutClickThrough: clickThrough,
      shortcutToggleMode: toggleMode,
    });
  }

  aiIntegrationInfo(): AiIntegrationInfo {
    const settings = this.readSettings();
    const port = settings.aiApiPort ? settings.aiApiPort : DEFAULT_API_PORT;
    const baseUrl = `http://127.0.0.1:${port}`;
    const token = settings.aiApiToken ? settings.aiApiToken : PREVIEW_API_TOKEN;
    return {
      enabled: settings.aiApiEnabled,
      running: settings.aiApiEnabled,
      host: "127.0.0.1",
      port,
      baseUrl,
      token,
      binaryPath: PREVIEW_BINARY_PATH,
      mcpConfigJson: JSON.stringify(
        { mcpServers: { orvane: { command: PREVIEW_BINARY_PATH, args: ["mcp"] } } },
        null,
        2,
      ),
      cliExample: `${PREVIEW_BINARY_PATH} cli summary`,
      curlExample: `curl -s ${baseUrl}/api/v1/summary -H "Authorization: Bearer ${token}"`,
      startError: null,
    };
  }

  regenerateAiApiToken(): AiIntegrationInfo {
    const bytes = crypto.getRandomValues(new Uint8Array(16));
    const token = Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
    this.writeSettings({ ...this.readSettings(), aiApiToken: token });
    return this.aiIntegrationInfo();
  }

  /** The file an export writes: its name and its text. */
  exportDocument(format: string, logicalToday: string): { fileName: string; text: string } {
    const text =
      format === "md"
        ? `# Orvane (${logicalToday})\n`
        : JSON.stringify(
            {
              version: 1,
              exportedAt: this.clock().toISOString(),
              settings: this.readSettings(),
              tasks: this.historyTasks(),
            },
            null,
            2,
          );
    return { fileName: `Orvane-${logicalToday}.${format}`, text };
  }
}

/** Offers a file to the browser's downloads; the object URL is released after 1 s. */
export function browserDownload(data: Blob, fileName: string): void {
  const url = URL.createObjectURL(data);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  link.rel = "noopener";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}
