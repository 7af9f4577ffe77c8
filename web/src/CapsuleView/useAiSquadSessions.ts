// The AI squad's sessions, listed at once and every 5 s while the squad display is on and the
// page runs in the shell; a failed listing keeps the last list, and so does one that lists the
// same sessions, so an idle capsule does not draw itself again every 5 s.
import { useEffect, useState } from "react";
import { isNativeShell } from "../lib/nativeBridge";
import type { AiSquadSession } from "../records";
import { listAiSquadSessions } from "./aiSquad";

const POLL_MS = 5000;

const sameSessions = (a: readonly AiSquadSession[], b: readonly AiSquadSession[]) =>
  a.length === b.length && JSON.stringify(a) === JSON.stringify(b);

export function useAiSquadSessions(enabled: boolean, quietFilter: boolean): AiSquadSession[] {
  const [sessions, setSessions] = useState<AiSquadSession[]>([]);
  const active = enabled && isNativeShell();
  useEffect(() => {
    if (!active) {
      setSessions([]);
      return;
    }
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
  }, [active, quietFilter]);
  return active ? sessions : [];
}
