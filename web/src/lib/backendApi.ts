// The command client: every call of page code to the native side goes through here. Outside
// the desktop shell each method works on the browser-preview store instead.
import type {
  AiIntegrationInfo,
  CapsulePreviewPayload,
  CreateTaskInput,
  ReminderPopupPayload,
  Settings,
  Snapshot,
  Subtask,
  Task,
  UpdateTaskInput,
} from "../records";
import { logicalDate } from "./dates";
import { invoke, isNativeShell, startDragging } from "./nativeBridge";
import { browserDownload, PreviewStore } from "./previewStore";
import { previewShortcutStatus, type ShortcutStatus } from "../shortcuts/shortcutStatus";

function preview(): PreviewStore {
  return new PreviewStore({ storage: window.localStorage });
}

/** Inside the shell calls the command; outside runs the preview's answer. */
async function call<T>(
  command: string,
  args: Record<string, unknown> | undefined,
  outside: () => T | Promise<T>,
): Promise<T> {
  if (isNativeShell()) return invoke<T>(command, args);
  return outside();
}

/** The Base64 text of a blob: what follows the first comma of its data URL. */
export function blobToBase64(image: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => {
      const url = String(reader.result ?? "");
      const comma = url.indexOf(",");
      resolve(comma >= 0 ? url.slice(comma + 1) : url);
    };
    reader.onerror = () => reject(reader.error ?? new Error("Failed to read image blob"));
    reader.readAsDataURL(image);
  });
}

async function browserClipboardText(): Promise<string> {
  try {
    if (typeof navigator === "undefined" || !navigator.clipboard?.readText) return "";
    return await navigator.clipboard.readText();
  } catch {
    return "";
  }
}

export const BackendApi = {
  getSnapshot: (logicalToday: string) =>
    call<Snapshot>("get_snapshot", { logicalToday }, () => preview().getSnapshot(logicalToday)),

  getHistoryTasks: async (days = 30): Promise<Task[]> => {
    try {
      return await call<Task[]>("list_recent_tasks", { days }, () => preview().historyTasks());
    } catch {
      return [];
    }
  },

  createTask: (input: CreateTaskInput) => call<Task>("create_task", { input }, () => preview().createTask(input)),
  updateTask: (input: UpdateTaskInput) => call<Task>("update_task", { input }, () => preview().updateTask(input)),
  toggleComplete: (id: string) => call<Task>("toggle_complete", { id }, () => preview().toggleComplete(id)),
  setTaskCompleted: (id: string, completed: boolean) =>
    call<Task>("set_task_completed", { id, completed }, () => preview().setTaskCompleted(id, completed)),

  setPresentationDnd: async (enabled: boolean): Promise<void> => {
    await call<unknown>("set_presentation_dnd", { enabled }, () => undefined);
  },

  toggleFocus: (id: string) => call<Task>("toggle_focus", { id }, () => preview().toggleFocus(id)),
  stopFocus: (id: string) => call<Task>("stop_focus", { id }, () => preview().stopFocus(id)),
  setFocusState: (id: string, focusState: string, attentionMessage?: string | null) =>
    call<Task>("set_focus_state", { id, focusState, attentionMessage: attentionMessage ?? null }, () =>
      preview().setFocusState(id, focusState, attentionMessage),
    ),
  jumpToSourceWindow: (id: string) => call<string>("jump_to_source_window", { id }, () => "Preview"),
  softDeleteTask: (id: string) => call<void>("soft_delete_task", { id }, () => preview().softDeleteTask(id)),
  restoreTask: (id: string) => call<Task>("restore_task", { id }, () => preview().restoreTask(id)),
  deferTask: (id: string, mode: string, logicalToday: string) =>
    call<Task>("defer_task", { id, mode, logicalToday }, () => preview().deferTask(id, mode, logicalToday)),
  rolloverTasks: (action: string, ids: string[], logicalToday: string) =>
    call<void>("rollover_tasks", { action, ids, logicalToday }, () =>
      preview().rolloverTasks(action, ids, logicalToday),
    ),
  reorderTasks: (orderedIds: string[]) =>
    call<void>("reorder_tasks", { orderedIds }, () => preview().reorderTasks(orderedIds)),
  addSubtask: (taskId: string, title: string) =>
    call<Subtask>("add_subtask", { taskId, title }, () => preview().addSubtask(taskId, title)),
  toggleSubtask: async (subtaskId: string): Promise<void> => {
    await call<unknown>("toggle_subtask", { subtaskId }, () => preview().toggleSubtask(subtaskId));
  },
  deleteSubtask: (subtaskId: string) =>
    call<void>("delete_subtask", { subtaskId }, () => preview().deleteSubtask(subtaskId)),
  reorderSubtasks: (taskId: string, orderedIds: string[]) =>
    call<void>("reorder_subtasks", { taskId, orderedIds }, () => preview().reorderSubtasks(taskId, orderedIds)),

  saveSettings: (settings: Settings) =>
    call<Settings>("save_settings", { settings }, () => preview().saveSettings(settings)),
  getAiIntegrationInfo: () =>
    call<AiIntegrationInfo>("get_ai_integration_info", undefined, () => preview().aiIntegrationInfo()),
  regenerateAiApiToken: () =>
    call<AiIntegrationInfo>("regenerate_ai_api_token", undefined, () => preview().regenerateAiApiToken()),
  setWindowMode: (mode: string) => call<string>("set_window_mode", { mode }, () => preview().setWindowMode(mode)),
  /** The main page has drawn its view of `mode` for the window's present shape. */
  reportMainViewDrawn: (mode: string) => call<void>("main_view_drawn", { mode }, () => undefined),

  setCapsuleLayout: async (topExtra: number, bottomExtra: number, width?: number | null): Promise<"top" | "bottom"> => {
    if (!isNativeShell()) return "top";
    const placed = await invoke<unknown>("set_capsule_layout", { width: width ?? null, topExtra, bottomExtra });
    return placed === "bottom" ? "bottom" : "top";
  },

  toggleQuickCapture: () => call<void>("toggle_quick_capture", undefined, () => undefined),
  hideQuickCapture: () => call<void>("hide_quick_capture", undefined, () => undefined),
  setQuickCaptureExpanded: (expanded: boolean) =>
    call<void>("set_quick_capture_expanded", { expanded }, () => undefined),
  showReminderPopup: (payload: ReminderPopupPayload) => call<void>("show_reminder_popup", { payload }, () => undefined),
  getReminderPopup: () => call<ReminderPopupPayload | null>("get_reminder_popup", undefined, () => null),
  hideReminderPopup: () => call<void>("hide_reminder_popup", undefined, () => undefined),
  showCapsulePreview: (payload: CapsulePreviewPayload) =>
    call<CapsulePreviewPayload>("show_capsule_preview", { payload }, () => payload),
  getCapsulePreviewData: () => call<CapsulePreviewPayload | null>("get_capsule_preview", undefined, () => null),
  hideCapsulePreview: () => call<void>("hide_capsule_preview", undefined, () => undefined),
  saveReminderPopupPosition: () => call<Settings | null>("save_reminder_popup_position", undefined, () => null),
  handleReminderPopupAction: (
    action: string,
    payload: Pick<ReminderPopupPayload, "kind" | "id" | "taskId" | "isPreview">,
    logicalToday: string,
  ) =>
    call<void>(
      "handle_reminder_popup_action",
      {
        action,
        kind: payload.kind,
        id: payload.id,
        taskId: payload.taskId,
        isPreview: payload.isPreview,
        logicalToday,
      },
      () => undefined,
    ),

  setClickThrough: (enabled: boolean) => call<boolean>("set_click_through", { enabled }, () => enabled),
  resetPanelSize: () => call<Settings>("reset_panel_size", undefined, () => preview().resetPanelSize()),
  updateShortcuts: (quickCapture: string, clickThrough: string, toggleMode: string) =>
    call<Settings>("update_shortcuts", { quickCapture, clickThrough, toggleMode }, () =>
      preview().updateShortcuts(quickCapture, clickThrough, toggleMode),
    ),

  /** Which global shortcuts took and why the others did not; outside the shell every one works. */
  getShortcutStatus: () =>
    call<ShortcutStatus>("get_shortcut_status", undefined, () => previewShortcutStatus(preview().readSettings())),

  exportToFile: (format: string, logicalToday: string) =>
    call<string | null>("export_to_file", { format, logicalToday }, () => {
      const { fileName, text } = preview().exportDocument(format, logicalToday);
      browserDownload(new Blob([text], { type: "text/plain;charset=utf-8" }), fileName);
      return fileName;
    }),

  saveShareImage: async (image: Blob, defaultName: string): Promise<string | null> => {
    if (!isNativeShell()) {
      browserDownload(image, defaultName);
      return defaultName;
    }
    const bytesBase64 = await blobToBase64(image);
    return invoke<string | null>("save_share_image", { bytesBase64, defaultName });
  },

  importFromFile: () => call<number>("import_from_file", undefined, () => 0),

  startWindowDrag: async (): Promise<void> => {
    if (isNativeShell()) await startDragging();
  },

  finishCapsuleDrag: () => call<Settings | null>("finish_capsule_drag", undefined, () => null),
  setCapsuleCollapsed: (collapsed: boolean, passivePeek = false) =>
    call<boolean>("set_capsule_collapsed", { collapsed, passivePeek }, () => collapsed),

  readClipboardText: async (): Promise<string> => {
    if (isNativeShell()) {
      try {
        return await invoke<string>("read_clipboard_text");
      } catch {
        // The shell could not read it; the page's own clipboard may still.
      }
    }
    return browserClipboardText();
  },

  /** The installed font families as the desktop lists them; none outside the shell. */
  listInstalledFonts: () => call<string[]>("list_local_fonts", undefined, () => []),

  openExternalUrl: (url: string) =>
    call<void>("open_external_url", { url }, () => {
      window.open(url, "_blank", "noopener,noreferrer");
    }),

  quitApp: async (): Promise<void> => {
    if (!isNativeShell()) {
      window.close();
      return;
    }
    await invoke<unknown>("quit_app");
  },

  /** The logical today under the default rollover hour, without a round trip. */
  getDefaultLogicalToday: (): string => logicalDate(new Date(), 4),
};

export type BackendApiClient = typeof BackendApi;
