// The task history the calendar and trajectory views show: loaded on entering either tab and
// again whenever today's or the carried-over tasks change; an answer that comes after the tab
// changed again, or after the panel went away, is dropped.
import { useEffect, useState } from "react";
import type { Task } from "../records";
import type { BackendApiClient } from "../lib/backendApi";

export const HISTORY_DAYS = 30;

export function useHistoryTasks(
  api: BackendApiClient,
  tab: string,
  todayTasks: readonly Task[],
  rolloverTasks: readonly Task[],
  onLoaded: (history: Task[]) => void,
): Task[] {
  const [history, setHistory] = useState<Task[]>([]);
  useEffect(() => {
    if (tab !== "calendar" && tab !== "trajectory") return;
    let current = true;
    void api.getHistoryTasks(HISTORY_DAYS).then((tasks) => {
      if (!current) return;
      setHistory(tasks);
      onLoaded(tasks);
    });
    return () => {
      current = false;
    };
    // `onLoaded` is read at answer time only; a new callback must not start a new load.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [api, tab, todayTasks, rolloverTasks]);
  return history;
}
