// What the reminder card takes from the settings: the language, the logical today passed with
// its actions, and the capsule's opacity, which its glass follows.
import { useCallback, useState } from "react";
import { BackendApi } from "../lib/backendApi";
import { resolveLocale, type Locale } from "../i18n/strings";
import { applyOpacityVariables } from "../AppRoot/useSnapshotLoader";

export function useReminderPageSettings() {
  const [locale, setLocale] = useState<Locale>(() => resolveLocale("auto"));
  const [logicalToday, setLogicalToday] = useState(() => BackendApi.getDefaultLogicalToday());

  const load = useCallback(async () => {
    try {
      const snapshot = await BackendApi.getSnapshot(BackendApi.getDefaultLogicalToday());
      setLogicalToday(snapshot.logicalToday);
      setLocale(resolveLocale(snapshot.settings.language));
      applyOpacityVariables(snapshot.settings);
    } catch {
      // The card shows with what it has.
    }
  }, []);

  return { locale, logicalToday, load };
}
