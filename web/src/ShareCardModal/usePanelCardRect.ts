// Where the main panel's card stands in the window, followed through resizes, so that a dialog
// can cover the card alone; null where there is no such card.
import { useLayoutEffect, useState } from "react";

export interface CardRect {
  top: number;
  left: number;
  width: number;
  height: number;
}

export const PANEL_CARD_ID = "ov-main-panel-card";

function measure(): CardRect | null {
  const card = document.getElementById(PANEL_CARD_ID);
  if (!card) return null;
  const rect = card.getBoundingClientRect();
  return { top: rect.top, left: rect.left, width: rect.width, height: rect.height };
}

export function usePanelCardRect(): CardRect | null {
  const [rect, setRect] = useState<CardRect | null>(() => (typeof document === "undefined" ? null : measure()));
  useLayoutEffect(() => {
    const update = () => setRect(measure());
    update();
    window.addEventListener("resize", update);
    return () => window.removeEventListener("resize", update);
  }, []);
  return rect;
}
