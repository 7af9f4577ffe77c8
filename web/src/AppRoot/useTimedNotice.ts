// A notice that shows for a fixed time; a new one replaces the old and restarts the clock.
import { useCallback, useEffect, useRef, useState } from "react";

export interface TimedNoticeOptions {
  /**
   * The clock starts when `seen` is called (the notice was drawn), not when it is shown: on a
   * busy machine a page draws seconds late, and a notice that counts from being put up can be
   * gone before the person had it in view for its time.
   */
  startWhenSeen?: boolean;
}

export function useTimedNotice<T>(
  durationMs: number,
  { startWhenSeen = false }: TimedNoticeOptions = {},
): {
  notice: T | null;
  show: (value: T) => void;
  clear: () => void;
  /** Stops the clock (the pointer rests on the notice) or restarts it in full. */
  hold: (held: boolean) => void;
  /** The notice is on screen: starts its clock unless it runs or is held. */
  seen: () => void;
} {
  const [notice, setNotice] = useState<T | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  /** The clock waits for the notice to be seen, and is not held. */
  const waiting = useRef(false);
  const held = useRef(false);

  const stop = () => {
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  };
  const start = useCallback(() => {
    stop();
    timer.current = setTimeout(() => {
      timer.current = null;
      setNotice(null);
    }, durationMs);
  }, [durationMs]);

  const show = useCallback(
    (value: T) => {
      setNotice(value);
      if (startWhenSeen) {
        stop();
        waiting.current = true;
      } else {
        start();
      }
    },
    [start, startWhenSeen],
  );
  // A notice taken away holds nothing: the pointer that held it (a press on its undo button) gets
  // no leave once it is gone, and the next notice must still run out.
  const clear = useCallback(() => {
    stop();
    waiting.current = false;
    held.current = false;
    setNotice(null);
  }, []);
  const hold = useCallback(
    (on: boolean) => {
      held.current = on;
      waiting.current = false;
      if (on) stop();
      else start();
    },
    [start],
  );
  const seen = useCallback(() => {
    if (!waiting.current || held.current) return;
    waiting.current = false;
    start();
  }, [start]);

  useEffect(() => stop, []);
  return { notice, show, clear, hold, seen };
}
