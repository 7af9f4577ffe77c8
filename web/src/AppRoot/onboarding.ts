// The three guide tasks of a first run, and the check that seeds them once.
import type { Snapshot } from "../records";
import type { BackendApiClient } from "../lib/backendApi";
import { defaultShortcuts, formatShortcut, isMacPlatform, shortcutRefusal } from "../shortcuts";

export const ONBOARDING_FLAG_KEY = "orvane_onboarding_seeded_v1";
export const ONBOARDING_SOURCE = "onboarding";

export interface OnboardingTask {
  title: string;
  priority: string;
  estimatedMin: number;
  recurrence: string | null;
  notes: string;
  subtasks: string[];
}

/**
 * The guide tasks of the locale. `refusedQuickCapture` is the quick-capture shortcut when the
 * system refused it: the second task then names the panel's own key first and says that the
 * shortcut is taken, instead of asking for a press that does nothing.
 */
export function onboardingSeedTasks(locale: string, refusedQuickCapture: string | null = null): OnboardingTask[] {
  const refused = refusedQuickCapture === null ? null : formatShortcut(refusedQuickCapture);
  const panelKey = isMacPlatform() ? "⌘K" : "Ctrl+K";
  if (locale === "en") {
    return [
      {
        title: "Click Focus on the right, then collapse the panel into the Time Capsule",
        priority: "P0",
        estimatedMin: 15,
        recurrence: null,
        notes: "Double-click the Time Capsule anytime to expand back, or drag it to a screen edge to auto-dock.",
        subtasks: [
          "Double-click the capsule to switch between Panel & Capsule",
          "Drag the capsule to the left or right screen edge to auto-dock",
        ],
      },
      {
        title:
          refused === null
            ? 'Press Alt/⌥+Space and try typing "Tomorrow 14:00 !must Ship plan"'
            : `Press ${panelKey} for Quick Capture here (${refused} is taken: rebind it in Settings) and try typing "Tomorrow 14:00 !must Ship plan"`,
        priority: "P2",
        estimatedMin: 10,
        recurrence: null,
        notes:
          "Quick Capture recognizes priority, time, duration, and recurrence (daily / weekdays / weekly) automatically.",
        subtasks: [],
      },
      {
        title: "Check this off, then open Trajectory to view your Islet Echo poster",
        priority: "P3",
        estimatedMin: 5,
        recurrence: "daily",
        notes: "Recurring tasks automatically schedule their next occurrence when completed.",
        subtasks: [],
      },
    ];
  }
  return [
    {
      title: "点右侧「专注」再收起面板，体验桌面时间胶囊",
      priority: "P0",
      estimatedMin: 15,
      recurrence: null,
      notes: "双击时间胶囊可随时展开主面板，拖到屏幕左/右边缘会自动贴边收起，不遮挡视线。",
      subtasks: ["双击时间胶囊，快速在主面板与悬浮胶囊间切换", "把胶囊拖到屏幕左右边缘，试试柔和贴边吸附"],
    },
    {
      title:
        refused === null
          ? "按 ⌥Space / Alt+Space 呼出极速录入，试试「明早9点 必做 写周报 工作日」"
          : `按 ${panelKey} 呼出极速录入（${refused} 已被占用，可在设置里换一个），试试「明早9点 必做 写周报 工作日」`,
      priority: "P2",
      estimatedMin: 10,
      recurrence: null,
      notes: "极速录入支持自动识别优先级、时间、预估时长与「每日 / 工作日 / 每周」重复周期。",
      subtasks: [],
    },
    {
      title: "勾掉这条任务，点进「轨迹」看看嫩芽成长与隐私分享海报",
      priority: "P3",
      estimatedMin: 5,
      recurrence: "daily",
      notes: "带有「每日 / 工作日 / 每周」周期的任务，勾选完成后会自动为你排好下一期。",
      subtasks: [],
    },
  ];
}

/** The quick-capture shortcut when the system refused it; null when it works or nobody can tell. */
async function refusedQuickCapture(api: Pick<BackendApiClient, "getShortcutStatus">): Promise<string | null> {
  const status = await api.getShortcutStatus().catch(() => null);
  if (status === null || shortcutRefusal(status, "quickCapture") === null) return null;
  return status.quickCapture.shortcut || defaultShortcuts.quickCapture;
}

/** Creates the guide tasks of the locale on `logicalToday`, each with its subtasks, in order. */
export async function createOnboardingTasks(
  api: BackendApiClient,
  locale: string,
  logicalToday: string,
): Promise<void> {
  for (const guide of onboardingSeedTasks(locale, await refusedQuickCapture(api))) {
    const task = await api.createTask({
      title: guide.title,
      priority: guide.priority,
      estimatedMin: guide.estimatedMin,
      notes: guide.notes,
      recurrence: guide.recurrence,
      scheduledDate: logicalToday,
      sourceApp: ONBOARDING_SOURCE,
    });
    for (const subtask of guide.subtasks) await api.addSubtask(task.id, subtask);
  }
}

function flagIsSet(storage: Storage | undefined): boolean {
  try {
    return storage?.getItem(ONBOARDING_FLAG_KEY) === "1" || storage === undefined;
  } catch {
    // Without readable storage a first run cannot be told from a later one: seed nothing.
    return true;
  }
}

function setFlag(storage: Storage | undefined): void {
  try {
    storage?.setItem(ONBOARDING_FLAG_KEY, "1");
  } catch {
    // A later start asks the history again and finds the tasks.
  }
}

/** Seeds the guide tasks when this is a first run; says whether it created them. */
export async function seedOnboardingIfNeeded(
  api: BackendApiClient,
  snapshot: Snapshot,
  locale: string,
  storage: Storage | undefined,
): Promise<boolean> {
  if (flagIsSet(storage)) return false;
  if (snapshot.todayTasks.length > 0 || snapshot.rolloverTasks.length > 0) {
    setFlag(storage);
    return false;
  }
  const history = await api.getHistoryTasks(365);
  if (history.length > 0) {
    setFlag(storage);
    return false;
  }
  await createOnboardingTasks(api, locale, snapshot.logicalToday);
  setFlag(storage);
  return true;
}
