// The appearance preferences the capsule reads, kept fresh when any window changes them.
import { useEffect, useState } from "react";
import { loadAppearancePrefs, subscribeAppearance, type AppearancePrefs } from "../appearance";

export function useCapsulePrefs(): AppearancePrefs {
  const [prefs, setPrefs] = useState<AppearancePrefs>(() => loadAppearancePrefs());
  useEffect(() => subscribeAppearance((next) => setPrefs(next)), []);
  return prefs;
}
