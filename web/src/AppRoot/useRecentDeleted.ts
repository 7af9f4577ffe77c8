// The recently deleted tasks: read at start, written on every change, pruned every 30 s.
import { useCallback, useEffect, useState } from "react";
import { pageStorage } from "../lib/pageStorage";
import {
  pruneRecentDeleted,
  readRecentDeleted,
  withDeleted,
  writeRecentDeleted,
  type RecentDeletedTask,
} from "./recentDeleted";

const PRUNE_EVERY_MS = 30_000;

export function useRecentDeleted(): {
  recentDeleted: RecentDeletedTask[];
  remember: (entry: RecentDeletedTask) => void;
  forget: (id: string) => void;
} {
  const [recentDeleted, setRecentDeleted] = useState(() => readRecentDeleted(pageStorage(), Date.now()));

  const remember = useCallback((entry: RecentDeletedTask) => {
    setRecentDeleted((list) => writeRecentDeleted(pageStorage(), withDeleted(list, entry), Date.now()));
  }, []);
  const forget = useCallback((id: string) => {
    setRecentDeleted((list) =>
      writeRecentDeleted(
        pageStorage(),
        list.filter((e) => e.id !== id),
        Date.now(),
      ),
    );
  }, []);

  useEffect(() => {
    const timer = setInterval(() => {
      setRecentDeleted((list) => {
        const kept = pruneRecentDeleted(list, Date.now());
        return kept.length === list.length ? list : writeRecentDeleted(pageStorage(), kept, Date.now());
      });
    }, PRUNE_EVERY_MS);
    return () => clearInterval(timer);
  }, []);

  return { recentDeleted, remember, forget };
}
