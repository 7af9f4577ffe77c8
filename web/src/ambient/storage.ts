// The stored ambient-sound choice: which sound and how loud. Only the volume is taken back at
// start; a new page never resumes a sound by itself.
import { pageStorage } from "../lib/pageStorage";

export const AMBIENT_STORAGE_KEY = "orvane_ambient_sound_v1";

export type AmbientKind = "off" | "rain" | "stream" | "forest";

export const AMBIENT_KINDS: readonly AmbientKind[] = ["off", "rain", "stream", "forest"];

export const DEFAULT_AMBIENT_VOLUME = 0.45;
export const MIN_AMBIENT_VOLUME = 0.05;

export interface StoredAmbient {
  kind: AmbientKind;
  volume: number;
}

export function clampAmbientVolume(value: number): number {
  return Math.min(1, Math.max(MIN_AMBIENT_VOLUME, value));
}

/** The stored choice over its defaults; any unreadable field falls back on its own. */
export function readStoredAmbient(storage: Storage | undefined = pageStorage()): StoredAmbient {
  const fallback: StoredAmbient = { kind: "off", volume: DEFAULT_AMBIENT_VOLUME };
  try {
    const text = storage?.getItem(AMBIENT_STORAGE_KEY);
    if (!text) return fallback;
    const value: unknown = JSON.parse(text);
    if (!value || typeof value !== "object") return fallback;
    const { kind, volume } = value as { kind?: unknown; volume?: unknown };
    return {
      kind: kind === "rain" || kind === "stream" || kind === "forest" ? kind : "off",
      volume:
        typeof volume === "number" && Number.isFinite(volume) ? clampAmbientVolume(volume) : DEFAULT_AMBIENT_VOLUME,
    };
  } catch {
    return fallback;
  }
}

/** Stores the choice; a refused write only loses persistence. */
export function writeStoredAmbient(choice: StoredAmbient, storage: Storage | undefined = pageStorage()): void {
  try {
    storage?.setItem(AMBIENT_STORAGE_KEY, JSON.stringify({ kind: choice.kind, volume: choice.volume }));
  } catch {
    // Nothing to do: the sound plays all the same.
  }
}
