// Long lists draw their first cards only and more as the end comes into view, so that a day
// with hundreds of tasks keeps the page small and quick.
import { useEffect, useRef, useState } from "react";

export const RENDER_STEP = 40;

export function useRenderWindow(total: number, root: React.RefObject<HTMLElement | null>) {
  const [count, setCount] = useState(RENDER_STEP);
  const sentinel = useRef<HTMLDivElement | null>(null);
  const more = total > count;

  useEffect(() => {
    const element = sentinel.current;
    if (!more || !element || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver(
      (entries) => {
        if (entries.some((entry) => entry.isIntersecting)) setCount((current) => current + RENDER_STEP);
      },
      { root: root.current, rootMargin: "400px 0px" },
    );
    observer.observe(element);
    return () => observer.disconnect();
  }, [more, count, root]);

  return { count: Math.min(total, count), more, sentinel };
}
