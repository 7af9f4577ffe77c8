// The panel's copy of the appearance preferences it shows, kept current by subscription.
import { useEffect, useState } from "react";
import { loadAppearancePrefs, resolveTheme, subscribeAppearance, type AppearancePrefs } from "../appearance";

export interface AppearanceMirror {
  mode: string;
  isDark: boolean;
  enableClickThroughLock: boolean;
  showFocusStateBadges: boolean;
  petMode: string;
  petVariant: string;
}

function mirrorOf(prefs: AppearancePrefs): AppearanceMirror {
  return {
    mode: prefs.mode,
    isDark: resolveTheme(prefs).isDark,
    enableClickThroughLock: prefs.enableClickThroughLock,
    showFocusStateBadges: prefs.showFocusStateBadges,
    petMode: prefs.petMode,
    petVariant: prefs.petVariant,
  };
}

export function useAppearanceMirror(): AppearanceMirror {
  const [mirror, setMirror] = useState(() => mirrorOf(loadAppearancePrefs()));
  useEffect(() => subscribeAppearance((prefs) => setMirror(mirrorOf(prefs))), []);
  return mirror;
}
