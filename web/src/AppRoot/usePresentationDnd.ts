// Presentation do-not-disturb as the page sees it: set by the native side's event or by the
// page's own toggle, and passed on to the ambient sound engine whenever it changes.
import { useCallback, useEffect, useRef, useState } from "react";
import type { BackendApiClient } from "../lib/backendApi";
import { setDndSuppressed } from "./services";

export function usePresentationDnd(api: BackendApiClient) {
  const [presentationDnd, setPresentationDnd] = useState(false);
  const current = useRef(false);
  current.current = presentationDnd;

  useEffect(() => {
    setDndSuppressed(presentationDnd);
  }, [presentationDnd]);

  /** The native side answers with "presentation-dnd-changed". */
  const onTogglePresentationDnd = useCallback(async () => {
    const next = !current.current;
    setPresentationDnd(next);
    await api.setPresentationDnd(next);
  }, [api]);

  const isDndOn = useCallback(() => current.current, []);

  return { presentationDnd, setPresentationDnd, isDndOn, onTogglePresentationDnd };
}
