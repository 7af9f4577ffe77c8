// Loads the day's snapshot, retries the first load and keeps the last good one on failures.
// Reloads may overlap and finish in any order: an answer to an older request never replaces
// what a newer one (or a change the page made itself since) put on screen.
import { useCallback, useEffect, useRef, useState } from "react";
import { settingsDefault, type Snapshot } from "../records";
import type { BackendApiClient } from "../lib/backendApi";
import { errorText } from "../lib/errorText";
import { currentLogicalToday } from "./services";

/** Delays before the retries of a first load that failed. */
export const FIRST_LOAD_RETRY_MS = [250, 500, 1000, 1500, 2000];

/** Writes the opacity variables of the style sheet from the settings. */
export function applyOpacityVariables(
  settings: Snapshot["settings"],
  root: HTMLElement = document.documentElement,
): void {
  const capsule =
    typeof settings.capsuleOpacity === "number" ? settings.capsuleOpacity : settingsDefault().capsuleOpacity;
  root.style.setProperty("--panel-opacity", String(settings.opacity));
  root.style.setProperty("--capsule-opacity", String(capsule));
  root.style.setProperty("--capsule-hover-opacity", String(Math.min(1, Math.round((capsule + 0.12) * 100) / 100)));
}

export interface SnapshotLoader {
  snapshot: Snapshot | null;
  /** The snapshot as of now, also between renders. */
  snapshotRef: { readonly current: Snapshot | null };
  setSnapshot: (next: Snapshot) => void;
  loadError: string | null;
  reload: () => Promise<void>;
  retry: () => void;
}

export function useSnapshotLoader(api: BackendApiClient, showError: (text: string) => void): SnapshotLoader {
  const [snapshot, setSnapshotState] = useState<Snapshot | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const snapshotRef = useRef<Snapshot | null>(null);
  const everLoaded = useRef(false);
  const retries = useRef(0);
  const retryTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const mounted = useRef(true);
  // Requests are numbered as they start; `shownSeq` is the newest one whose answer is shown.
  const requestedSeq = useRef(0);
  const shownSeq = useRef(0);
  const showErrorRef = useRef(showError);
  showErrorRef.current = showError;

  const show = useCallback((next: Snapshot) => {
    snapshotRef.current = next;
    setSnapshotState(next);
  }, []);

  /** A change made by the page itself: newer than every answer still on its way. */
  const setSnapshot = useCallback(
    (next: Snapshot) => {
      shownSeq.current = requestedSeq.current;
      show(next);
    },
    [show],
  );

  const reload = useCallback(async () => {
    if (retryTimer.current) clearTimeout(retryTimer.current);
    retryTimer.current = null;
    const logicalToday = currentLogicalToday(snapshotRef.current?.settings);
    const seq = ++requestedSeq.current;
    try {
      const next = await api.getSnapshot(logicalToday);
      if (!mounted.current || seq <= shownSeq.current) return;
      shownSeq.current = seq;
      everLoaded.current = true;
      retries.current = 0;
      setLoadError(null);
      show(next);
      applyOpacityVariables(next.settings);
    } catch (error) {
      // A newer request is on its way or already shown: its outcome is the one that counts.
      if (!mounted.current || seq !== requestedSeq.current) return;
      const text = errorText(error);
      if (everLoaded.current) {
        showErrorRef.current(text);
        return;
      }
      if (retries.current < FIRST_LOAD_RETRY_MS.length) {
        const delay = FIRST_LOAD_RETRY_MS[retries.current];
        retries.current += 1;
        retryTimer.current = setTimeout(() => void reload(), delay);
        return;
      }
      setLoadError(text);
    }
  }, [api, show]);

  const retry = useCallback(() => {
    retries.current = 0;
    setLoadError(null);
    void reload();
  }, [reload]);

  useEffect(() => {
    mounted.current = true;
    void reload();
    return () => {
      mounted.current = false;
      if (retryTimer.current) clearTimeout(retryTimer.current);
    };
  }, [reload]);

  return { snapshot, snapshotRef, setSnapshot, loadError, reload, retry };
}
