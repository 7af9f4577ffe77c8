// The keys of the task alerts raised on the logical day, kept in the pages' local storage, so
// that an alert the person has seen is not raised again after a reload or a restart; a new
// logical day starts with none.
export const ALERT_KEYS_STORAGE_KEY = "orvane_alert_keys_v1";

export interface AlertKeyStore {
  /** The keys raised on that logical day; those of any other day are dropped. */
  forDay(day: string): Set<string>;
  /** Keeps the keys raised so far. */
  save(): void;
}

interface StoredKeys {
  day: string;
  keys: string[];
}

function readStored(storage: Storage | undefined): StoredKeys | null {
  try {
    const value: unknown = JSON.parse(storage?.getItem(ALERT_KEYS_STORAGE_KEY) ?? "null");
    if (typeof value !== "object" || value === null) return null;
    const { day, keys } = value as Record<string, unknown>;
    if (typeof day !== "string" || !Array.isArray(keys)) return null;
    return { day, keys: keys.filter((key): key is string => typeof key === "string") };
  } catch {
    return null;
  }
}

/** The store over `storage`; without storage the keys live as long as the page. */
export function storedAlertKeys(storage: Storage | undefined): AlertKeyStore {
  let day: string | null = null;
  let keys = new Set<string>();
  return {
    forDay(wanted) {
      if (day === wanted) return keys;
      const stored = readStored(storage);
      day = wanted;
      keys = new Set(stored?.day === wanted ? stored.keys : []);
      return keys;
    },
    save() {
      if (day === null) return;
      try {
        storage?.setItem(ALERT_KEYS_STORAGE_KEY, JSON.stringify({ day, keys: [...keys] }));
      } catch {
        // Storage refused: the keys still hold for this page's life.
      }
    },
  };
}
