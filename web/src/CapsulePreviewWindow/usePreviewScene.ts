// The timed scene of the capsule preview: each payload starts it anew, and at its end the page
// hides its own window.
import { useCallback, useEffect, useRef, useState } from "react";
import type { CapsulePreviewPayload } from "../records";

export type PreviewPhase = "docked" | "peeking" | "retracting";

export interface PreviewScene {
  payload: CapsulePreviewPayload | null;
  phase: PreviewPhase;
  exiting: boolean;
  show: (payload: CapsulePreviewPayload) => void;
}

export function usePreviewScene(hide: () => void): PreviewScene {
  const [payload, setPayload] = useState<CapsulePreviewPayload | null>(null);
  const [phase, setPhase] = useState<PreviewPhase>("peeking");
  const [exiting, setExiting] = useState(false);
  const timers = useRef<ReturnType<typeof setTimeout>[]>([]);
  const hideRef = useRef(hide);
  hideRef.current = hide;

  const cancel = () => {
    for (const t of timers.current) clearTimeout(t);
    timers.current = [];
  };

  const show = useCallback((next: CapsulePreviewPayload) => {
    cancel();
    setExiting(false);
    setPayload(next);
    const at = (ms: number, fn: () => void) => timers.current.push(setTimeout(fn, ms));
    if (next.kind === "edge_peek") {
      setPhase("docked");
      at(500, () => setPhase("peeking"));
      at(5500, () => setPhase("retracting"));
      at(6050, () => setExiting(true));
      at(6250, () => hideRef.current());
    } else {
      setPhase("peeking");
      at(3200, () => setExiting(true));
      at(3400, () => hideRef.current());
    }
  }, []);

  useEffect(() => cancel, []);

  return { payload, phase, exiting, show };
}
