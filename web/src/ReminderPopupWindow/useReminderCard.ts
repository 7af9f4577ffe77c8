// The reminder card's life: taking a payload (each one arrives twice), the preview's own close,
// and the short exit before the window goes.
import { useCallback, useEffect, useRef, useState } from "react";
import type { ReminderPopupPayload } from "../records";

export const PREVIEW_CLOSE_MS = 5000;
export const EXIT_MS = 180;
export const REPEAT_WINDOW_MS = 150;

export type ReminderAction = "focus_task" | "defer_1h" | "dismiss" | "snooze_10m";

export interface ReminderCardCommands {
  /** Sends the action with the closed payload; the native side then hides the window. */
  act: (action: ReminderAction, payload: ReminderPopupPayload) => void;
  hide: () => void;
}

export function payloadSignature(payload: ReminderPopupPayload): string {
  return [
    payload.kind,
    payload.id,
    payload.title,
    payload.subtitle,
    payload.isPreview,
    payload.dockEdge ?? "none",
  ].join("|");
}

export function useReminderCard(commands: ReminderCardCommands) {
  const [payload, setPayload] = useState<ReminderPopupPayload | null>(null);
  const [exiting, setExiting] = useState(false);
  const [railKey, setRailKey] = useState(0);
  const shown = useRef<ReminderPopupPayload | null>(null);
  const exitingNow = useRef(false);
  const lastTaken = useRef<{ signature: string; at: number } | null>(null);
  const autoClose = useRef<ReturnType<typeof setTimeout> | null>(null);
  const exitTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const latest = useRef(commands);
  latest.current = commands;

  const clearTimers = () => {
    if (autoClose.current) clearTimeout(autoClose.current);
    if (exitTimer.current) clearTimeout(exitTimer.current);
    autoClose.current = null;
    exitTimer.current = null;
  };

  const close = useCallback((action: ReminderAction | null) => {
    if (exitingNow.current) return;
    clearTimers();
    exitingNow.current = true;
    setExiting(true);
    const closing = shown.current;
    exitTimer.current = setTimeout(() => {
      exitTimer.current = null;
      if (action && closing) latest.current.act(action, closing);
      else latest.current.hide();
    }, EXIT_MS);
  }, []);

  const take = useCallback(
    (next: ReminderPopupPayload | null | undefined) => {
      if (!next || typeof next !== "object" || !next.kind) return;
      const signature = payloadSignature(next);
      const now = Date.now();
      const last = lastTaken.current;
      if (last && last.signature === signature && now - last.at < REPEAT_WINDOW_MS) return;
      lastTaken.current = { signature, at: now };
      clearTimers();
      exitingNow.current = false;
      setExiting(false);
      shown.current = next;
      setPayload(next);
      if (next.isPreview) {
        setRailKey((key) => key + 1);
        autoClose.current = setTimeout(() => close(null), PREVIEW_CLOSE_MS);
      }
    },
    [close],
  );

  useEffect(() => clearTimers, []);

  return { payload, exiting, railKey, railDurationMs: PREVIEW_CLOSE_MS, take, close };
}
