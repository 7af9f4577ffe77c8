// The white card that slides under the active tab: its left edge and width are measured from
// the tab's button before the frame is drawn.
import { useLayoutEffect, useRef, useState } from "react";

export interface TabIndicator {
  left: number;
  width: number;
}

export function useTabIndicator<K extends string>(active: K, paused: boolean, ...deps: unknown[]) {
  const buttons = useRef(new Map<K, HTMLButtonElement | null>());
  const [indicator, setIndicator] = useState<TabIndicator>({ left: 2, width: 54 });
  useLayoutEffect(() => {
    if (paused) return;
    const button = buttons.current.get(active);
    if (!button) return;
    const next = { left: button.offsetLeft, width: button.offsetWidth };
    setIndicator((old) => (old.left === next.left && old.width === next.width ? old : next));
    // The tab, the locale and the drawer decide the measure; the caller names them in `deps`.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [active, paused, ...deps]);
  const register = (key: K) => (element: HTMLButtonElement | null) => {
    buttons.current.set(key, element);
  };
  return { indicator, register };
}
