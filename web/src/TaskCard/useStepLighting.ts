// The marks of lighting a step: the check pop, the row's wash with ring and sparks, the card's
// bloom and the encouragement line, each cleared on its own timer.
import { useCallback, useEffect, useRef, useState } from "react";
import { encouragementFor, type Encouragement } from "./taskCardLogic";

const POP_MS = 360;
const LIT_MS = 720;
const BLOOM_MS = 650;
const MESSAGE_MS = 2400;

type Timer = ReturnType<typeof setTimeout>;

export function useStepLighting() {
  const [poppedId, setPoppedId] = useState<string | null>(null);
  const [litId, setLitId] = useState<string | null>(null);
  const [bloom, setBloom] = useState(false);
  const [message, setMessage] = useState<Encouragement | null>(null);
  const timers = useRef(new Map<string, Timer>());

  const later = useCallback((key: string, ms: number, run: () => void) => {
    const old = timers.current.get(key);
    if (old) clearTimeout(old);
    timers.current.set(
      key,
      setTimeout(() => {
        timers.current.delete(key);
        run();
      }, ms),
    );
  }, []);

  useEffect(() => {
    const all = timers.current;
    return () => {
      all.forEach(clearTimeout);
      all.clear();
    };
  }, []);

  /** Marks the step `id` as lit, `done` of `total` steps having been done before. */
  const light = useCallback(
    (id: string, done: number, total: number) => {
      setPoppedId(id);
      setLitId(id);
      setBloom(true);
      setMessage(encouragementFor(done, total));
      later("pop", POP_MS, () => setPoppedId(null));
      later("lit", LIT_MS, () => setLitId(null));
      later("bloom", BLOOM_MS, () => setBloom(false));
      later("message", MESSAGE_MS, () => setMessage(null));
    },
    [later],
  );

  return { poppedId, litId, bloom, message, light };
}
