// Listens to one native event for as long as the component lives; nothing outside the shell.
import { useEffect, useRef } from "react";
import { isNativeShell, listen, type Unlisten } from "./nativeBridge";

export function useNativeEvent<T>(name: string, handler: (payload: T) => void): void {
  // The listener stays registered and calls the handler of the latest render.
  const latest = useRef(handler);
  latest.current = handler;

  useEffect(() => {
    if (!isNativeShell()) return;
    let stopped = false;
    let unlisten: Unlisten | null = null;
    listen<T>(name, (event) => latest.current(event.payload))
      .then((stop) => {
        if (stopped) stop();
        else unlisten = stop;
      })
      .catch(() => {});
    return () => {
      stopped = true;
      unlisten?.();
    };
  }, [name]);
}
