// The drawer's props for tests: the default settings, a fake command client and spies.
import { vi } from "vitest";
import type { AiIntegrationInfo, Settings } from "../records";
import { testSnapshot } from "../testing/snapshots";
import type { SettingsDrawerProps } from "./DrawerFrame";

export function testIntegrationInfo(over: Partial<AiIntegrationInfo> = {}): AiIntegrationInfo {
  return {
    enabled: true,
    running: true,
    host: "127.0.0.1",
    port: 47831,
    baseUrl: "http://127.0.0.1:47831",
    token: "secret-token",
    binaryPath: "/usr/bin/orvane",
    mcpConfigJson: '{"mcpServers":{}}',
    cliExample: "/usr/bin/orvane list",
    curlExample: "curl http://127.0.0.1:47831/api/v1/tasks",
    startError: null,
    ...over,
  };
}

import { previewShortcutStatus, type ShortcutStatus } from "../shortcuts";

export function fakeDrawerApi() {
  return {
    showCapsulePreview: vi.fn(async (payload: unknown) => payload),
    hideCapsulePreview: vi.fn(async () => {}),
    hideReminderPopup: vi.fn(async () => {}),
    resetPanelSize: vi.fn(async (): Promise<Settings> => ({ ...testSnapshot().settings, panelWidth: 460 })),
    updateShortcuts: vi.fn(
      async (quickCapture: string, clickThrough: string, toggleMode: string): Promise<Settings> => ({
        ...testSnapshot().settings,
        shortcutQuickCapture: quickCapture,
        shortcutClickThrough: clickThrough,
        shortcutToggleMode: toggleMode,
      }),
    ),
    exportToFile: vi.fn(
      async (format: string, day: string): Promise<string | null> => `/home/u/Orvane-${day}.${format}`,
    ),
    importFromFile: vi.fn(async (): Promise<number> => 3),
    getShortcutStatus: vi.fn(async (): Promise<ShortcutStatus> => previewShortcutStatus(testSnapshot().settings)),
    getAiIntegrationInfo: vi.fn(async (): Promise<AiIntegrationInfo> => testIntegrationInfo()),
    regenerateAiApiToken: vi.fn(async (): Promise<AiIntegrationInfo> => testIntegrationInfo({ token: "fresh-token" })),
  };
}

export function drawerProps(over: Partial<SettingsDrawerProps> = {}, settings: Partial<Settings> = {}) {
  const api = fakeDrawerApi();
  const onSaveSettings = vi.fn(async (_record: Settings) => {});
  const props: SettingsDrawerProps = {
    settings: testSnapshot({}, settings).settings,
    backupStatus: { dbOk: true, backupCount: 3, lastBackupAt: "2025-03-07 10:00" },
    logicalToday: "2025-03-07",
    locale: "en",
    onSaveSettings,
    onClose: vi.fn(),
    onImported: vi.fn(),
    onPreviewPeriodic: vi.fn(),
    onPreviewTaskAlert: vi.fn(),
    api: api as unknown as SettingsDrawerProps["api"],
    ...over,
  };
  return { props, api, onSaveSettings: props.onSaveSettings as typeof onSaveSettings };
}

/** The records handed to the save, in order. */
export function savedRecords(save: { mock: { calls: unknown[][] } }): Settings[] {
  return save.mock.calls.map((call) => call[0] as Settings);
}
