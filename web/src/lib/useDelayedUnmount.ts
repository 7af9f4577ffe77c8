// Keeps a closing dialog or drawer mounted long enough for its exit animation.
import { useEffect, useState } from "react";
import { prefersReducedMotion } from "./motion";

export function useDelayedUnmount(open: boolean, delayMs = 165): { mounted: boolean; exiting: boolean } {
  const [mounted, setMounted] = useState(open);
  const [exiting, setExiting] = useState(false);

  useEffect(() => {
    if (open) {
      setMounted(true);
      setExiting(false);
      return;
    }
    if (!mounted) return;
    if (delayMs <= 0 || prefersReducedMotion()) {
      setMounted(false);
      setExiting(false);
      return;
    }
    setExiting(true);
    const timer = setTimeout(() => {
      setMounted(false);
      setExiting(false);
    }, delayMs);
    return () => clearTimeout(timer);
  }, [open, mounted, delayMs]);

  return { mounted, exiting };
}
