// The list of tasks deleted within the last hour, kept in local storage so that an undo
// survives a reload of the page.
export const RECENT_DELETED_KEY = "orvane_recent_deleted_v1";
export const RECENT_DELETED_TTL_MS = 3_600_000;
const RECENT_DELETED_MAX = 20;

export interface RecentDeletedTask {
  id: string;
  title: string;
  /** Milliseconds since the epoch. */
  deletedAt: number;
}

/** Entries of the last hour, newest first, at most 20. */
export function pruneRecentDeleted(entries: readonly RecentDeletedTask[], nowMs: number): RecentDeletedTask[] {
  return entries
    .filter((e) => typeof e.id === "string" && e.id !== "" && nowMs - e.deletedAt < RECENT_DELETED_TTL_MS)
    .slice(0, RECENT_DELETED_MAX);
}

export function readRecentDeleted(storage: Storage | undefined, nowMs: number): RecentDeletedTask[] {
  try {
    const value: unknown = JSON.parse(storage?.getItem(RECENT_DELETED_KEY) ?? "[]");
    if (!Array.isArray(value)) return [];
    const entries = value
      .filter((e): e is Record<string, unknown> => typeof e === "object" && e !== null)
      .map((e) => ({ id: String(e.id ?? ""), title: String(e.title ?? ""), deletedAt: Number(e.deletedAt) }));
    return pruneRecentDeleted(entries, nowMs);
  } catch {
    return [];
  }
}

export function writeRecentDeleted(
  storage: Storage | undefined,
  entries: readonly RecentDeletedTask[],
  nowMs: number,
): RecentDeletedTask[] {
  const kept = pruneRecentDeleted(entries, nowMs);
  try {
    storage?.setItem(RECENT_DELETED_KEY, JSON.stringify(kept));
  } catch {
    // The list is an aid for undo; losing it loses no task.
  }
  return kept;
}

/** Puts a deletion first, replacing an older entry of the same task. */
export function withDeleted(entries: readonly RecentDeletedTask[], entry: RecentDeletedTask): RecentDeletedTask[] {
  return [entry, ...entries.filter((e) => e.id !== entry.id)];
}
