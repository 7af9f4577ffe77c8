// Once the panel is shown, the parts it hosts are fetched in the background when the page is
// idle, so that the first opening of each is instant; leaving the panel first cancels that.
import { useEffect } from "react";

const IDLE_TIMEOUT_MS = 1200;
const FALLBACK_DELAY_MS = 650;

export function usePreloadHostedParts(loaders: ReadonlyArray<() => Promise<unknown>>): void {
  useEffect(() => {
    const preload = () => loaders.forEach((load) => void load().catch(() => {}));
    if (typeof window.requestIdleCallback === "function") {
      const handle = window.requestIdleCallback(preload, { timeout: IDLE_TIMEOUT_MS });
      return () => window.cancelIdleCallback(handle);
    }
    const timer = setTimeout(preload, FALLBACK_DELAY_MS);
    return () => clearTimeout(timer);
  }, [loaders]);
}
