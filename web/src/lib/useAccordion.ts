// A section that folds open and shut: its content is drawn one frame before it opens, so the
// opening animates, and stays drawn while it closes.
import { useEffect, useState } from "react";
import { prefersReducedMotion } from "./motion";

export const ACCORDION_MS = 240;

export function useAccordion(open: boolean): { mounted: boolean; expanded: boolean } {
  const [mounted, setMounted] = useState(open);
  const [expanded, setExpanded] = useState(open);

  useEffect(() => {
    if (open) {
      setMounted(true);
      const frame = requestAnimationFrame(() => setExpanded(true));
      return () => cancelAnimationFrame(frame);
    }
    setExpanded(false);
    if (prefersReducedMotion()) {
      setMounted(false);
      return;
    }
    const timer = setTimeout(() => setMounted(false), ACCORDION_MS);
    return () => clearTimeout(timer);
  }, [open]);

  return { mounted: mounted || open, expanded: expanded && open };
}
