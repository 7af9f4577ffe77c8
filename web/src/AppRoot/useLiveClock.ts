// The clock behind the live focus total: renewed with every snapshot, then every minute while
// a focus timer of today or of the rollover list runs and the window is shown.
import { useEffect, useMemo, useState } from "react";
import { usePageVisible } from "../lib/usePageVisible";
import type { Snapshot } from "../records";

export const CLOCK_MS = 60_000;

export function useLiveClock(snapshot: Snapshot | null): Date {
  const [now, setNow] = useState(() => new Date());
  const timerRunning = useMemo(
    () =>
      [...(snapshot?.todayTasks ?? []), ...(snapshot?.rolloverTasks ?? [])].some(
        (t) => t.status === "pending" && t.isFocused && t.focusStartedAt,
      ),
    [snapshot],
  );
  const visible = usePageVisible();
  useEffect(() => {
    setNow(new Date());
    if (!timerRunning || !visible) return;
    const timer = setInterval(() => setNow(new Date()), CLOCK_MS);
    return () => clearInterval(timer);
  }, [snapshot, timerRunning, visible]);
  return now;
}
