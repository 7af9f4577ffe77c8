// Whether the window of this page is shown. A hidden window draws nothing, so the clocks that
// only move what it shows sleep while it is hidden and catch up the moment it is shown again:
// what they show is worked out from the current time (a timer from its start instant), so
// nothing is lost in between.
import { useSyncExternalStore } from "react";

const subscribe = (changed: () => void) => {
  document.addEventListener("visibilitychange", changed);
  return () => document.removeEventListener("visibilitychange", changed);
};

const isVisible = () => document.visibilityState !== "hidden";

export function usePageVisible(): boolean {
  return useSyncExternalStore(subscribe, isVisible, () => true);
}
