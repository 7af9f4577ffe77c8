// The offer to start the next task after the last focused one is done: it goes 6.2 s after it
// shows unless the pointer rests on it; leaving starts the wait again.
import { useCallback, useEffect, useState } from "react";

export const RELAY_MS = 6200;

export function useRelayOffer() {
  const [offerId, setOfferId] = useState<string | null>(null);
  const [hovered, setHovered] = useState(false);

  useEffect(() => {
    if (!offerId || hovered) return;
    const timer = setTimeout(() => setOfferId(null), RELAY_MS);
    return () => clearTimeout(timer);
  }, [offerId, hovered]);

  const offer = useCallback((id: string) => {
    setHovered(false);
    setOfferId(id);
  }, []);
  const clear = useCallback(() => {
    setOfferId(null);
    setHovered(false);
  }, []);

  return { offerId, offer, clear, setHovered };
}
