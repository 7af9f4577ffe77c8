// The page's ambient sound: one engine per page, made on first use.
import { AmbientSoundEngine, type AmbientListener, type AmbientState } from "./AmbientSoundEngine";
import type { AmbientKind } from "./storage";

export {
  AmbientSoundEngine,
  ambientLevel,
  SILENT_GAIN,
  type AmbientState,
  type AmbientListener,
} from "./AmbientSoundEngine";
export { AMBIENT_KINDS, AMBIENT_STORAGE_KEY, readStoredAmbient, type AmbientKind } from "./storage";

let pageEngine: AmbientSoundEngine | null = null;

export function ambientEngine(): AmbientSoundEngine {
  pageEngine ??= new AmbientSoundEngine();
  return pageEngine;
}

export const getAmbientState = (): AmbientState => ambientEngine().getState();
export const subscribeAmbient = (listener: AmbientListener): (() => void) => ambientEngine().subscribe(listener);
export const setAmbientKind = (kind: AmbientKind | string): void =>
  ambientEngine().setKind(kind === "rain" || kind === "stream" || kind === "forest" ? kind : "off");
export const setAmbientVolume = (value: number): void => ambientEngine().setVolume(value);
export const setDndSuppressed = (flag: boolean): void => ambientEngine().setDndSuppressed(flag);
