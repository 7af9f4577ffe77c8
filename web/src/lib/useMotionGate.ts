// Keeps the root element's `data-motion` attribute true for as long as the page lives: from the
// pointer, the window's focus and visibility, the user's presence as the native side reports it,
// and the changes the page is told of. Written straight to the element: no component re-renders.
import { useEffect } from "react";
import { isNativeShell, listen, type Unlisten } from "./nativeBridge";
import { PREVIEW_UPDATED_EVENT } from "./previewStore";
import {
  CHANGE_EVENTS,
  MOTION_KEY,
  MOTION_WAKE_EVENT,
  RECENT_CHANGE_MS,
  USER_AWAY_EVENT,
  motionState,
  type MotionInputs,
} from "./motionGate";

export function useMotionGate(): void {
  useEffect(() => {
    const root = document.documentElement;
    const inputs: MotionInputs = {
      pointerOver: false,
      focused: document.hasFocus(),
      recentChange: false,
      away: false,
      hidden: document.visibilityState === "hidden",
    };
    let changeTimer: ReturnType<typeof setTimeout> | null = null;
    const apply = () => {
      const state = motionState(inputs);
      if (root.dataset[MOTION_KEY] !== state) root.dataset[MOTION_KEY] = state;
    };
    const wake = () => {
      inputs.recentChange = true;
      if (changeTimer) clearTimeout(changeTimer);
      changeTimer = setTimeout(() => {
        changeTimer = null;
        inputs.recentChange = false;
        apply();
      }, RECENT_CHANGE_MS);
      apply();
    };
    const set = (key: keyof MotionInputs, value: boolean) => {
      if (inputs[key] === value) return;
      inputs[key] = value;
      apply();
    };

    const onOver = () => set("pointerOver", true);
    // The pointer left the window, not only one element for another.
    const onOut = (event: MouseEvent) => {
      if (!event.relatedTarget) set("pointerOver", false);
    };
    const onFocus = () => set("focused", true);
    const onBlur = () => set("focused", false);
    const onVisibility = () => {
      const hidden = document.visibilityState === "hidden";
      set("hidden", hidden);
      if (!hidden) wake();
    };
    const listeners: [EventTarget, string, EventListener][] = [
      [document, "mouseover", onOver],
      [document, "mouseout", onOut as EventListener],
      [window, "focus", onFocus],
      [window, "blur", onBlur],
      [document, "visibilitychange", onVisibility],
      [window, MOTION_WAKE_EVENT, wake],
      [window, PREVIEW_UPDATED_EVENT, wake],
    ];
    for (const [target, type, handler] of listeners) target.addEventListener(type, handler);

    let stopped = false;
    const unlisteners: Unlisten[] = [];
    const on = <T>(name: string, handler: (payload: T) => void) => {
      listen<T>(name, (event) => handler(event.payload))
        .then((unlisten) => (stopped ? unlisten() : unlisteners.push(unlisten)))
        .catch(() => {});
    };
    if (isNativeShell()) {
      for (const name of CHANGE_EVENTS) on(name, wake);
      on<unknown>(USER_AWAY_EVENT, (away) => {
        set("away", away === true);
        if (away !== true) wake();
      });
    }
    // The window has just been shown with this page.
    wake();

    return () => {
      stopped = true;
      for (const unlisten of unlisteners) unlisten();
      if (changeTimer) clearTimeout(changeTimer);
      for (const [target, type, handler] of listeners) target.removeEventListener(type, handler);
      delete root.dataset[MOTION_KEY];
    };
  }, []);
}
