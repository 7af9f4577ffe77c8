// The appearance preference that lets agents' activity show as a ribbon and highlights:
// read at start and kept current (any value other than false counts as on).
import { useEffect, useState } from "react";
import { loadAppearancePrefs, subscribeAppearance } from "./services";

export function useAiAmbientFeedback(): boolean {
  const [enabled, setEnabled] = useState(() => loadAppearancePrefs().aiAmbientFeedback !== false);
  useEffect(() => subscribeAppearance((prefs) => setEnabled(prefs.aiAmbientFeedback !== false)), []);
  return enabled;
}
