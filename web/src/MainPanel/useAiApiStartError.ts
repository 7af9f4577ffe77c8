// Why the local API could not start, for the header's AI pill: asked when the panel shows and
// again whenever the switch, port or token change (a save restarts the API then). Null while it
// runs or is switched off, and when the state cannot be read; an answer that comes after the
// values changed again, or after the panel went away, is dropped.
import { useEffect, useState } from "react";
import type { Settings } from "../records";
import type { BackendApiClient } from "../lib/backendApi";

export function useAiApiStartError(api: BackendApiClient, settings: Settings): string | null {
  const [error, setError] = useState<string | null>(null);
  const { aiApiEnabled, aiApiPort, aiApiToken } = settings;
  useEffect(() => {
    let current = true;
    if (!aiApiEnabled) {
      setError(null);
      return;
    }
    api
      .getAiIntegrationInfo()
      .then((info) => {
        if (current) setError(info.enabled && !info.running ? info.startError || null : null);
      })
      .catch(() => {
        if (current) setError(null);
      });
    return () => {
      current = false;
    };
  }, [api, aiApiEnabled, aiApiPort, aiApiToken]);
  return error;
}
