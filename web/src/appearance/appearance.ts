// The appearance preferences every window shares through local storage: read over the defaults,
// turned into a theme and fonts on the document root, and followed live when any window (or the
// system's colour scheme) changes them.
import { BackendApi } from "../lib/backendApi";
import { pageStorage } from "../lib/pageStorage";
import { fontCandidates, fontPresets } from "./themes";

export const APPEARANCE_STORAGE_KEY = "orvane_appearance_prefs_v1";
/** The window event a save in this window sends; other windows learn it through `storage`. */
export const APPEARANCE_UPDATED_EVENT = "orvane-appearance-updated";
const DARK_QUERY = "(prefers-color-scheme: dark)";

export type ThemeMode = "light" | "dark" | "system";

export interface AppearancePrefs {
  mode: ThemeMode | string;
  preferredLight: string;
  preferredDark: string;
  fontPreset: string;
  customSystemFont: string;
  capsuleAutoCarousel: boolean;
  enableClickThroughLock: boolean;
  showFocusStateBadges: boolean;
  aiAmbientFeedback: boolean;
  priorityDisplayStyle: string;
  petMode: string;
  petVariant: string;
  aiSquadEnabled: boolean;
  aiSquadCapsuleHud: boolean;
  aiSquadGroupByRepo: boolean;
  aiSquadPetSync: boolean;
  aiSquadQuietFilter: boolean;
  aiSquadForegroundSuppress: boolean;
  aiSquadLongTaskCelebrate: boolean;
}

export function defaultAppearancePrefs(): AppearancePrefs {
  return {
    mode: "light",
    preferredLight: "apple-light",
    preferredDark: "forest",
    fontPreset: "apple",
    customSystemFont: "",
    capsuleAutoCarousel: true,
    enableClickThroughLock: false,
    showFocusStateBadges: false,
    aiAmbientFeedback: true,
    priorityDisplayStyle: "code",
    petMode: "both",
    petVariant: "dewdrop",
    aiSquadEnabled: true,
    aiSquadCapsuleHud: true,
    aiSquadGroupByRepo: true,
    aiSquadPetSync: true,
    aiSquadQuietFilter: true,
    aiSquadForegroundSuppress: true,
    aiSquadLongTaskCelebrate: true,
  };
}

export interface ThemeResolution {
  themeId: string;
  isDark: boolean;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/** The stored preferences over the defaults; stored keys the defaults lack are carried along. */
export function loadAppearancePrefs(storage: Storage | undefined = pageStorage()): AppearancePrefs {
  try {
    const text = storage?.getItem(APPEARANCE_STORAGE_KEY);
    if (text === null || text === undefined) return defaultAppearancePrefs();
    const stored: unknown = JSON.parse(text);
    if (!isPlainObject(stored)) return defaultAppearancePrefs();
    return { ...defaultAppearancePrefs(), ...stored, priorityDisplayStyle: "code" } as AppearancePrefs;
  } catch {
    return defaultAppearancePrefs();
  }
}

export function systemPrefersDark(): boolean {
  if (typeof window === "undefined" || typeof window.matchMedia !== "function") return true;
  return window.matchMedia(DARK_QUERY).matches;
}

export function resolveTheme(prefs: AppearancePrefs, osDark: boolean = systemPrefersDark()): ThemeResolution {
  const isDark = prefs.mode === "dark" || (prefs.mode === "system" && osDark);
  return { themeId: isDark ? prefs.preferredDark : prefs.preferredLight, isDark };
}

/** The body and heading font stacks of the preferences. */
export function fontStacks(prefs: Pick<AppearancePrefs, "fontPreset" | "customSystemFont">): {
  sans: string;
  display: string;
} {
  const apple = fontPresets[0];
  const custom = typeof prefs.customSystemFont === "string" ? prefs.customSystemFont.trim().replace(/'/g, "") : "";
  if (prefs.fontPreset === "custom" && custom !== "") {
    return { sans: `'${custom}', ${apple.stack}`, display: `'${custom}', ${apple.displayStack}` };
  }
  const preset = fontPresets.find((p) => p.id === prefs.fontPreset) ?? apple;
  return { sans: preset.stack, display: preset.displayStack };
}

/** Puts the theme and fonts on the document root, where the style sheet selects on them. */
export function applyAppearance(prefs: AppearancePrefs, doc: Document | undefined = globalDocument()): ThemeResolution {
  const resolution = resolveTheme(prefs);
  if (!doc) return resolution;
  const root = doc.documentElement;
  root.dataset.theme = resolution.themeId;
  root.dataset.themeMode = resolution.isDark ? "dark" : "light";
  root.dataset.font = String(prefs.fontPreset);
  root.style.colorScheme = resolution.isDark ? "dark" : "light";
  const stacks = fontStacks(prefs);
  root.style.setProperty("--ov-font-sans", stacks.sans);
  root.style.setProperty("--ov-font-display", stacks.display);
  return resolution;
}

function globalDocument(): Document | undefined {
  return typeof document === "undefined" ? undefined : document;
}

/** Merges, stores, applies and announces a change; a refused write still applies it here. */
export function saveAppearancePrefs(patch: Partial<AppearancePrefs>): AppearancePrefs {
  const merged: AppearancePrefs = { ...loadAppearancePrefs(), ...patch, priorityDisplayStyle: "code" };
  try {
    pageStorage()?.setItem(APPEARANCE_STORAGE_KEY, JSON.stringify(merged));
  } catch {
    // Storage full or refused: the change holds for this page life.
  }
  applyAppearance(merged);
  if (typeof window !== "undefined") {
    window.dispatchEvent(new CustomEvent(APPEARANCE_UPDATED_EVENT, { detail: merged }));
  }
  return merged;
}

export type AppearanceListener = (prefs: AppearancePrefs, resolution: ThemeResolution) => void;

/**
 * Applies the preferences now and again whenever this window saves them, another window's save
 * reaches local storage, or the system colour scheme changes. Returns the unsubscribe function.
 */
export function subscribeAppearance(listener?: AppearanceListener): () => void {
  const refresh = () => {
    const prefs = loadAppearancePrefs();
    const resolution = applyAppearance(prefs);
    listener?.(prefs, resolution);
  };
  refresh();
  if (typeof window === "undefined") return () => {};
  const onStorage = (event: StorageEvent) => {
    if (event.key === APPEARANCE_STORAGE_KEY || event.key === null) refresh();
  };
  const media = typeof window.matchMedia === "function" ? window.matchMedia(DARK_QUERY) : null;
  window.addEventListener(APPEARANCE_UPDATED_EVENT, refresh);
  window.addEventListener("storage", onStorage);
  media?.addEventListener?.("change", refresh);
  return () => {
    window.removeEventListener(APPEARANCE_UPDATED_EVENT, refresh);
    window.removeEventListener("storage", onStorage);
    media?.removeEventListener?.("change", refresh);
  };
}

const SAMPLE_TEXT = "mmmmmmmmmmlli专注123";
const GENERIC_FAMILIES = ["monospace", "sans-serif", "serif"];
const MISSING_FAMILY = "orvane-no-such-font";

/** The candidate families this web view can draw, by measuring a sample against the generic families. */
export function detectInstalledFonts(): string[] {
  try {
    if (typeof document === "undefined") return [];
    const context = document.createElement("canvas").getContext("2d");
    if (!context) return [];
    const width = (font: string) => {
      context.font = `36px ${font}`;
      return context.measureText(SAMPLE_TEXT).width;
    };
    // The baseline is a family no machine has, followed by the generic one: where the web view
    // falls back from an unknown family to something other than the bare generic family (WebKitGTK
    // under a Chinese locale takes the CJK font), every candidate would otherwise count as installed.
    const baselines = GENERIC_FAMILIES.map((family) => width(`"${MISSING_FAMILY}", ${family}`));
    return fontCandidates.filter((candidate) =>
      GENERIC_FAMILIES.some((family, i) => Math.abs(width(`"${candidate}", ${family}`) - baselines[i]) > 0.4),
    );
  } catch {
    return [];
  }
}

interface LocalFontData {
  family: string;
}
type LocalFontWindow = Window & { queryLocalFonts?: () => Promise<LocalFontData[]> };

/** The local families from the web view's own query, else from the desktop's font list. */
async function localFamilies(): Promise<unknown[]> {
  const query = typeof window === "undefined" ? undefined : (window as LocalFontWindow).queryLocalFonts;
  if (typeof query === "function") return (await query.call(window)).map((font) => font.family);
  // Web views without the query (WebKitGTK) ask the desktop, which knows the same fonts.
  return BackendApi.listInstalledFonts();
}

/** Every local font family the web view can list, sorted; the probe of the candidates where it cannot. */
export async function listLocalFonts(): Promise<string[]> {
  try {
    const found = await localFamilies();
    const families = [...new Set(found.filter((f): f is string => typeof f === "string" && f !== ""))];
    if (families.length > 0) return families.sort((a, b) => a.localeCompare(b));
  } catch {
    // Refused or not supported: probe the candidates instead.
  }
  return detectInstalledFonts();
}
