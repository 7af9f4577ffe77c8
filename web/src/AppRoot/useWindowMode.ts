// The switch of the main window between panel and capsule: a short exit animation, the mode
// command, the snapshot's mode set at once, then a reload. One switch runs at a time.
import { useCallback, useRef, useState } from "react";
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

export function useWindowMode(api: BackendApiClient, loader: SnapshotLoader) {
  const [transition, setTransition] = useState<ModeTransition>(null);
  const switching = useRef(false);
  const { snapshotRef, setSnapshot, reload } = loader;

  const switchMode = useCallback(
    async (target: WindowMode) => {
      if (switching.current) return;
      switching.current = true;
      try {
        if (!prefersReducedMotion()) {
          setTransition(target === "capsule" ? "to-capsule" : "to-panel");
          await new Promise((resolve) => setTimeout(resolve, EXIT_MS[target]));
        }
        await api.setWindowMode(target);
        const current = snapshotRef.current;
        if (current) setSnapshot({ ...current, settings: { ...current.settings, windowMode: target } });
        setTransition(null);
        await reload();
      } catch {
        // The window keeps its mode; the next reload shows which one it is.
      } finally {
        setTransition(null);
        switching.current = false;
      }
    },
    [api, snapshotRef, setSnapshot, reload],
  );

  return { transition, exitClass: exitClassOf(transition), switchMode };
}
