// The card's completion: flash and strike at once, collapse the row after 220 ms, hand the task
// on after 380 ms. A second press while it runs does nothing.
import { useCallback, useEffect, useRef, useState } from "react";

export const COLLAPSE_AFTER_MS = 220;
export const COMPLETE_AFTER_MS = 380;

export function useCompletionSequence(onComplete: () => void) {
  const [completing, setCompleting] = useState(false);
  const [collapsing, setCollapsing] = useState(false);
  const running = useRef(false);
  const timers = useRef<Array<ReturnType<typeof setTimeout>>>([]);
  const latest = useRef(onComplete);
  latest.current = onComplete;

  useEffect(
    () => () => {
      timers.current.forEach(clearTimeout);
      timers.current = [];
    },
    [],
  );

  const start = useCallback(() => {
    if (running.current) return;
    running.current = true;
    setCompleting(true);
    timers.current.push(
      setTimeout(() => setCollapsing(true), COLLAPSE_AFTER_MS),
      setTimeout(() => {
        running.current = false;
        latest.current();
      }, COMPLETE_AFTER_MS),
    );
  }, []);

  return { completing, collapsing, start };
}
