// Tasks that just moved between the focus strip and the list, each marked for 1750 ms.
import { useCallback, useEffect, useRef, useState } from "react";

export const LANDING_MS = 1750;

export function useLandingMarks() {
  const [ids, setIds] = useState<ReadonlySet<string>>(() => new Set());
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());

  useEffect(() => {
    const all = timers.current;
    return () => {
      all.forEach(clearTimeout);
      all.clear();
    };
  }, []);

  const mark = useCallback((id: string) => {
    setIds((current) => new Set(current).add(id));
    const old = timers.current.get(id);
    if (old) clearTimeout(old);
    timers.current.set(
      id,
      setTimeout(() => {
        timers.current.delete(id);
        setIds((current) => {
          const next = new Set(current);
          next.delete(id);
          return next;
        });
      }, LANDING_MS),
    );
  }, []);

  return { landingIds: ids, markLanding: mark };
}
