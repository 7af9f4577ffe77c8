// The native side's events for the main page (or, in the browser preview, the preview store's
// writes): each one reloads the snapshot or sets a flag, for as long as the page lives.
import { useEffect, useRef } from "react";
import type { ReminderPopupAction } from "../records";
import { isNativeShell, listen, type Unlisten } from "../lib/nativeBridge";
import { coalescedRun } from "../lib/coalescedRun";
import { PREVIEW_UPDATED_EVENT } from "../lib/previewStore";
import type { AiActivityInput } from "./useAiActivityFeed";

/** Events after which the page only reloads its snapshot. */
export const RELOADING_EVENTS = ["tasks-updated", "settings-updated", "window-mode-changed"] as const;

export interface NativeEventHandlers {
  reload: () => Promise<void>;
  /** After the reload that an "ai-activity" event with a title started. */
  onAiActivity: (activity: AiActivityInput) => void;
  /** After the reload that a "focus-attention-pulse" event started. */
  onAttentionPulse: () => void;
  onClickThrough: (enabled: boolean) => void;
  onPresentationDnd: (enabled: boolean) => void;
  onReminderPopupAction: (payload: ReminderPopupAction) => void;
  /** "window-mode-changed", before its reload: the mode the window has taken. */
  onWindowMode: (mode: unknown) => void;
}

/** Every event name the main page listens to inside the desktop shell. */
export const MAIN_PAGE_EVENTS = [
  ...RELOADING_EVENTS,
  "ai-activity",
  "focus-attention-pulse",
  "click-through-changed",
  "presentation-dnd-changed",
  "reminder-popup-action",
] as const;

export function useNativeEvents(handlers: NativeEventHandlers): void {
  // Handlers change every render; the listeners stay registered and call the latest ones.
  const latest = useRef(handlers);
  latest.current = handlers;
  const { reload: reloadSnapshot } = handlers;

  useEffect(() => {
    // Events come in bursts (one "ai-activity" per task of an agent's batch): the reloads they
    // ask for while one is under way share a single further one.
    const reload = coalescedRun(reloadSnapshot);
    if (!isNativeShell()) {
      const onUpdated = () => void reload();
      window.addEventListener(PREVIEW_UPDATED_EVENT, onUpdated);
      return () => window.removeEventListener(PREVIEW_UPDATED_EVENT, onUpdated);
    }
    let stopped = false;
    const unlisteners: Unlisten[] = [];
    const on = <T>(name: (typeof MAIN_PAGE_EVENTS)[number], handler: (payload: T) => void) => {
      listen<T>(name, (event) => handler(event.payload))
        .then((unlisten) => (stopped ? unlisten() : unlisteners.push(unlisten)))
        .catch(() => {});
    };
    for (const name of RELOADING_EVENTS) {
      on<unknown>(name, (payload) => {
        if (name === "window-mode-changed") latest.current.onWindowMode(payload);
        void reload();
      });
    }
    on<Partial<AiActivityInput> | null>("ai-activity", (payload) => {
      void reload().then(() => {
        if (payload && typeof payload.title === "string" && payload.title !== "") {
          latest.current.onAiActivity(payload as AiActivityInput);
        }
      });
    });
    on("focus-attention-pulse", () => {
      void reload().then(() => latest.current.onAttentionPulse());
    });
    on<boolean>("click-through-changed", (payload) => latest.current.onClickThrough(Boolean(payload)));
    on<boolean>("presentation-dnd-changed", (payload) => latest.current.onPresentationDnd(Boolean(payload)));
    on<ReminderPopupAction>("reminder-popup-action", (payload) => latest.current.onReminderPopupAction(payload));
    return () => {
      stopped = true;
      unlisteners.forEach((unlisten) => unlisten());
    };
  }, [reloadSnapshot]);
}
