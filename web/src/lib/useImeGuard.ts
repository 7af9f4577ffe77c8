// Tells an Enter that confirms an input-method candidate from one that submits.
import { useRef } from "react";

/** After a composition ends, the confirming Enter may still arrive within this time. */
const GRACE_MS = 32;

function clockMs(): number {
  return typeof performance !== "undefined" && typeof performance.now === "function" ? performance.now() : Date.now();
}

interface KeyLike {
  key?: string;
  keyCode?: number;
  isComposing?: boolean;
  nativeEvent?: { isComposing?: boolean; keyCode?: number };
}

export interface ImeGuard {
  onCompositionStart: () => void;
  onCompositionEnd: () => void;
  isImeEvent: (event?: KeyLike) => boolean;
  imeInputProps: { onCompositionStart: () => void; onCompositionEnd: () => void };
}

/** The guard itself, free of React so that it can be tested with a fake clock. */
export function createImeGuard(now: () => number = clockMs): ImeGuard {
  let composing = false;
  let endedAt = Number.NEGATIVE_INFINITY;
  const onCompositionStart = () => {
    composing = true;
  };
  const onCompositionEnd = () => {
    composing = false;
    endedAt = now();
  };
  const isImeEvent = (event?: KeyLike) => {
    if (composing) return true;
    if (event) {
      if (event.isComposing || event.nativeEvent?.isComposing) return true;
      if (event.key === "Process") return true;
      if (event.keyCode === 229 || event.nativeEvent?.keyCode === 229) return true;
    }
    return now() - endedAt < GRACE_MS;
  };
  return { onCompositionStart, onCompositionEnd, isImeEvent, imeInputProps: { onCompositionStart, onCompositionEnd } };
}

export function useImeGuard(): ImeGuard {
  // One guard per component for its whole life, so the handlers stay stable.
  const guard = useRef<ImeGuard | null>(null);
  if (guard.current === null) guard.current = createImeGuard();
  return guard.current;
}
