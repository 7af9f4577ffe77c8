// The switch of the main window between panel and capsule: a short exit animation, the mode
// command, the snapshot's mode set at once, then a reload. One switch runs at a time.
// The native side gives the window its new shape before it answers, and the page shows the new
// view only once the answer is in: the old view is hidden, and that painted, before the command
// goes, so the window never shows the capsule's face in the panel's frame or the panel squeezed
// into the capsule's.
// A switch the native side starts itself (the mode shortcut, the tray) reaches the page only as
// "window-mode-changed", once the window has its new shape: the native side holds the window's
// view empty meanwhile, the page shows the view of the mode it names at once (not after the
// reload) and says when that view has been drawn for the new shape (ModeDrawnReport).
import { useCallback, useRef, useState } from "react";
import { flushSync } from "react-dom";
import type { BackendApiClient } from "../lib/backendApi";
import { prefersReducedMotion } from "../lib/motion";
import type { SnapshotLoader } from "./useSnapshotLoader";

export type WindowMode = "panel" | "capsule";
export type ModeTransition = "to-capsule" | "to-panel" | null;

const EXIT_MS: Record<WindowMode, number> = { capsule: 55, panel: 50 };

/** The class that plays the content's exit animation during a switch. */
export function exitClassOf(transition: ModeTransition): string {
  if (transition === "to-capsule") return "ov-mode-exit-to-capsule";
  if (transition === "to-panel") return "ov-mode-exit-to-panel";
  return "";
}

/** The class that keeps the old view out of sight while the window changes its shape. */
export const MODE_SWITCHING_CLASS = "ov-mode-switching";

/** Resolves once the page has painted what it shows now (two animation frames). */
function afterNextPaint(): Promise<void> {
  return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve())));
}

/** The page's viewport, as the window gives it. */
export interface Viewport {
  width: number;
  height: number;
}

export function currentViewport(): Viewport {
  return { width: window.innerWidth, height: window.innerHeight };
}

export function useWindowMode(api: BackendApiClient, loader: SnapshotLoader) {
  const [transition, setTransition] = useState<ModeTransition>(null);
  const [reshaping, setReshaping] = useState(false);
  const switching = useRef(false);
  // The viewport when the view last changed for a mode the window has taken: the new view
  // counts as drawn for the new shape only once the viewport is another.
  const shapeLeft = useRef<Viewport | null>(null);
  const { snapshotRef, setSnapshot, reload } = loader;

  /** "window-mode-changed": the window has taken `mode`'s shape; its view is shown at once. */
  const followNativeMode = useCallback(
    (mode: unknown) => {
      const current = snapshotRef.current;
      // The page's own switch shows the new view itself, once its command has answered.
      if (switching.current) return;
      if ((mode !== "panel" && mode !== "capsule") || !current || current.settings.windowMode === mode) return;
      shapeLeft.current = currentViewport();
      // Committed before the event's handler returns, so that no frame draws the old view in
      // the viewport of the new shape once it arrives.
      flushSync(() => setSnapshot({ ...current, settings: { ...current.settings, windowMode: mode } }));
    },
    [snapshotRef, setSnapshot],
  );

  const switchMode = useCallback(
    async (target: WindowMode) => {
      if (switching.current) return;
      switching.current = true;
      try {
        if (!prefersReducedMotion()) {
          setTransition(target === "capsule" ? "to-capsule" : "to-panel");
          await new Promise((resolve) => setTimeout(resolve, EXIT_MS[target]));
        }
        // Committed at once, so the two frames waited for paint the hidden view.
        flushSync(() => setReshaping(true));
        await afterNextPaint();
        shapeLeft.current = currentViewport();
        await api.setWindowMode(target);
        const current = snapshotRef.current;
        if (current) setSnapshot({ ...current, settings: { ...current.settings, windowMode: target } });
        setTransition(null);
        setReshaping(false);
        await reload();
      } catch {
        // The window keeps its mode; the next reload shows which one it is.
      } finally {
        setTransition(null);
        setReshaping(false);
        switching.current = false;
      }
    },
    [api, snapshotRef, setSnapshot, reload],
  );

  const exitClass = [exitClassOf(transition), reshaping ? MODE_SWITCHING_CLASS : ""].filter(Boolean).join(" ");
  return { transition, exitClass, switchMode, followNativeMode, shapeLeft };
}
