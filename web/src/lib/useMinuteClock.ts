// A clock for what the pages show by the time of day (a card turning overdue, the smart order):
// it moves on at every whole minute while `active` and the window is shown, and sleeps while
// nothing on screen depends on the time, so a page that shows no due times never wakes for it.
import { useEffect, useState } from "react";
import { usePageVisible } from "./usePageVisible";

export const MINUTE_MS = 60_000;
/** Past the minute's turn, so that a due time of HH:MM has passed when the clock reads it. */
const PAST_THE_MINUTE_MS = 20;

export function useMinuteClock(active: boolean): Date {
  const [now, setNow] = useState(() => new Date());
  const visible = usePageVisible();
  const running = active && visible;
  useEffect(() => {
    if (!running) return;
    let timer: ReturnType<typeof setTimeout>;
    const arm = () => {
      timer = setTimeout(
        () => {
          setNow(new Date());
          arm();
        },
        MINUTE_MS - (Date.now() % MINUTE_MS) + PAST_THE_MINUTE_MS,
      );
    };
    setNow(new Date());
    arm();
    return () => clearTimeout(timer);
  }, [running]);
  return now;
}
