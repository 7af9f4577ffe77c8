// What the capture window takes from the settings: its shortcut, the rollover hour, the language,
// the logical today and the panel's opacity.
import { useCallback, useState } from "react";
import { BackendApi } from "../lib/backendApi";
import { logicalDate } from "../lib/dates";
import { resolveLocale, type Locale } from "../i18n/strings";
import { defaultShortcuts } from "../shortcuts";
import { applyOpacityVariables } from "../AppRoot/useSnapshotLoader";

export interface CaptureSettings {
  shortcut: string;
  rolloverHour: number;
  locale: Locale;
  logicalToday: string;
}

export function useCaptureSettings() {
  const [settings, setSettings] = useState<CaptureSettings>(() => ({
    shortcut: defaultShortcuts.quickCapture,
    rolloverHour: 4,
    locale: resolveLocale("auto"),
    logicalToday: BackendApi.getDefaultLogicalToday(),
  }));

  const load = useCallback(async () => {
    try {
      const snapshot = await BackendApi.getSnapshot(BackendApi.getDefaultLogicalToday());
      const stored = snapshot.settings;
      const rolloverHour = typeof stored.rolloverHour === "number" ? stored.rolloverHour : 4;
      setSettings({
        shortcut: stored.shortcutQuickCapture || defaultShortcuts.quickCapture,
        rolloverHour,
        locale: resolveLocale(stored.language),
        logicalToday: logicalDate(new Date(), rolloverHour),
      });
      applyOpacityVariables(stored);
    } catch {
      // The window keeps what it had.
    }
  }, []);

  return { settings, load };
}
