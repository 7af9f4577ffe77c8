// Named one-shot timers of a component: starting one restarts it, and all end on unmount.
import { useEffect, useRef } from "react";

export interface NamedTimers {
  start: (name: string, fn: () => void, ms: number) => void;
  cancel: (...names: string[]) => void;
  pending: (name: string) => boolean;
}

export function useTimers(): NamedTimers {
  const timers = useRef(new Map<string, ReturnType<typeof setTimeout>>());
  const api = useRef<NamedTimers | null>(null);
  if (api.current === null) {
    const map = timers.current;
    api.current = {
      start: (name, fn, ms) => {
        const old = map.get(name);
        if (old !== undefined) clearTimeout(old);
        map.set(
          name,
          setTimeout(() => {
            map.delete(name);
            fn();
          }, ms),
        );
      },
      cancel: (...names) => {
        for (const name of names) {
          const old = map.get(name);
          if (old !== undefined) clearTimeout(old);
          map.delete(name);
        }
      },
      pending: (name) => map.has(name),
    };
  }
  useEffect(() => {
    const map = timers.current;
    return () => {
      for (const t of map.values()) clearTimeout(t);
      map.clear();
    };
  }, []);
  return api.current;
}
