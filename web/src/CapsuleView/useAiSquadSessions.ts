// The AI squad's sessions, listed at once and every 5 s while the squad display is on, the page
// runs in the shell and its window is shown (listed again the moment it is shown); a failed
// listing keeps the last list, and so does one that lists the same sessions, so an idle capsule
// does not draw itself again every 5 s.
import { useEffect, useState } from "react";
import { isNativeShell } from "../lib/nativeBridge";
import { usePageVisible } from "../lib/usePageVisible";
import type { AiSquadSession } from "../records";
import { listAiSquadSessions } from "./aiSquad";

const POLL_MS = 5000;

const sameSessions = (a: readonly AiSquadSession[], b: readonly AiSquadSession[]) =>
  a.length === b.length && JSON.stringify(a) === JSON.stringify(b);

export function useAiSquadSessions(enabled: boolean, quietFilter: boolean): AiSquadSession[] {
  const [sessions, setSessions] = useState<AiSquadSession[]>([]);
  const active = enabled && isNativeShell();
  const visible = usePageVisible();
  useEffect(() => {
    if (!active) {
      setSessions([]);
      return;
    }
    if (!visible) return;
    let live = true;
    const pull = () => {
      listAiSquadSessions(quietFilter)
        .then((list) => {
          if (live) setSessions((shown) => (sameSessions(shown, list.sessions) ? shown : list.sessions));
        })
        .catch(() => {});
    };
    pull();
    const timer = setInterval(pull, POLL_MS);
    return () => {
      live = false;
      clearInterval(timer);
    };
  }, [active, visible, quietFilter]);
  return active ? sessions : [];
}
