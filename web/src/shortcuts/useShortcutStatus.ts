// The native side's word on which global shortcuts work, asked when a page shows them and again
// after every settings save (a rebinding is one).
import { useCallback, useEffect, useState } from "react";
import type { BackendApiClient } from "../lib/backendApi";
import { useNativeEvent } from "../lib/useNativeEvent";
import type { ShortcutStatus } from "./shortcutStatus";

export function useShortcutStatus(api: Pick<BackendApiClient, "getShortcutStatus">): ShortcutStatus | null {
  const [status, setStatus] = useState<ShortcutStatus | null>(null);
  const ask = useCallback(() => {
    api.getShortcutStatus().then(setStatus, () => setStatus(null));
  }, [api]);
  useEffect(() => ask(), [ask]);
  useNativeEvent("settings-updated", ask);
  return status;
}
