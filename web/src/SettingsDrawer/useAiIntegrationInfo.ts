// The local API's integration info, loaded whenever the AI tab is shown and again when the
// switch, port or token change; an answer that arrives after the tab was left or the values
// changed again is dropped.
import { useEffect, useRef, useState } from "react";
import { errorText } from "../lib/errorText";
import type { AiIntegrationInfo } from "../records";

export interface AiMessage {
  ok: boolean;
  text: string;
}

export function useAiIntegrationInfo(
  load: () => Promise<AiIntegrationInfo>,
  active: boolean,
  key: string,
  loadError: string,
  setMessage: (message: AiMessage) => void,
) {
  const [info, setInfo] = useState<AiIntegrationInfo | null>(null);
  const latest = useRef({ load, loadError, setMessage });
  latest.current = { load, loadError, setMessage };

  useEffect(() => {
    if (!active) return;
    let current = true;
    latest.current
      .load()
      .then((loaded) => {
        if (current) setInfo(loaded);
      })
      .catch((error) => {
        if (!current) return;
        const text = errorText(error);
        latest.current.setMessage({ ok: false, text: text || latest.current.loadError });
      });
    return () => {
      current = false;
    };
  }, [active, key]);

  return { info, setInfo };
}
