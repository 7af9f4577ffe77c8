// A notice that shows for a fixed time; a new one replaces the old and restarts the clock.
import { useCallback, useEffect, useRef, useState } from "react";

export function useTimedNotice<T>(durationMs: number): {
  notice: T | null;
  show: (value: T) => void;
  clear: () => void;
  /** Stops the clock (the pointer rests on the notice) or restarts it in full. */
  hold: (held: boolean) => void;
} {
  const [notice, setNotice] = useState<T | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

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
      start();
    },
    [start],
  );
  const clear = useCallback(() => {
    stop();
    setNotice(null);
  }, []);
  const hold = useCallback((held: boolean) => (held ? stop() : start()), [start]);

  useEffect(() => stop, []);
  return { notice, show, clear, hold };
}
