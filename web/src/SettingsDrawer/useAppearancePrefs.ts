// The appearance preferences as this window has them now, followed live through every window's
// saves and the system colour scheme.
import { useEffect, useState } from "react";
import { loadAppearancePrefs, resolveTheme, subscribeAppearance, type AppearancePrefs } from "../appearance";

export interface AppearanceState {
  prefs: AppearancePrefs;
  isDark: boolean;
}

export function useAppearancePrefs(): AppearanceState {
  const [state, setState] = useState<AppearanceState>(() => {
    const prefs = loadAppearancePrefs();
    return { prefs, isDark: resolveTheme(prefs).isDark };
  });
  useEffect(() => subscribeAppearance((prefs, resolution) => setState({ prefs, isDark: resolution.isDark })), []);
  return state;
}
