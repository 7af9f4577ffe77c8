import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  APPEARANCE_STORAGE_KEY,
  APPEARANCE_UPDATED_EVENT,
  applyAppearance,
  defaultAppearancePrefs,
  detectInstalledFonts,
  fontStacks,
  listLocalFonts,
  loadAppearancePrefs,
  resolveTheme,
  saveAppearancePrefs,
  subscribeAppearance,
  type AppearancePrefs,
} from "./appearance";
import { installFakeShell } from "../testing/fakeShell";
import { fontPresets } from "./themes";

const root = () => document.documentElement;
const apple = fontPresets[0];

/** A colour-scheme query whose answer the test flips. */
function fakeColorScheme(initiallyDark: boolean) {
  const listeners = new Set<() => void>();
  const query = {
    matches: initiallyDark,
    addEventListener: (_: string, fn: () => void) => listeners.add(fn),
    removeEventListener: (_: string, fn: () => void) => listeners.delete(fn),
  };
  vi.spyOn(window, "matchMedia").mockImplementation(() => query as unknown as MediaQueryList);
  return {
    listeners,
    set(dark: boolean) {
      query.matches = dark;
      listeners.forEach((fn) => fn());
    },
  };
}

beforeEach(() => {
  window.localStorage.clear();
  for (const key of ["theme", "themeMode", "font"]) delete root().dataset[key];
  root().removeAttribute("style");
});
afterEach(() => vi.restoreAllMocks());

describe("loadAppearancePrefs", () => {
  it("gives the defaults when nothing, corrupt JSON or a non-object is stored", () => {
    expect(loadAppearancePrefs()).toEqual(defaultAppearancePrefs());
    for (const text of ["{not json", "42", "null", "[1,2]"]) {
      window.localStorage.setItem(APPEARANCE_STORAGE_KEY, text);
      expect(loadAppearancePrefs()).toEqual(defaultAppearancePrefs());
    }
  });

  it("overlays stored keys, keeps unknown ones and forces the priority style", () => {
    window.localStorage.setItem(
      APPEARANCE_STORAGE_KEY,
      JSON.stringify({ mode: "dark", priorityDisplayStyle: "emoji", futureKey: 3 }),
    );
    const prefs = loadAppearancePrefs() as AppearancePrefs & { futureKey?: number };
    expect(prefs.mode).toBe("dark");
    expect(prefs.preferredDark).toBe("forest");
    expect(prefs.priorityDisplayStyle).toBe("code");
    expect(prefs.futureKey).toBe(3);
  });

  it("gives the defaults when storage itself throws", () => {
    const throwing = {
      getItem: () => {
        throw new Error("denied");
      },
    } as unknown as Storage;
    expect(loadAppearancePrefs(throwing)).toEqual(defaultAppearancePrefs());
  });
});

describe("resolveTheme", () => {
  const prefs = (mode: string) => ({ ...defaultAppearancePrefs(), mode, preferredLight: "warm-paper" });
  it.each([
    ["light", false, "warm-paper", false],
    ["light", true, "warm-paper", false],
    ["dark", false, "forest", true],
    ["system", true, "forest", true],
    ["system", false, "warm-paper", false],
    ["sepia", true, "warm-paper", false],
  ])("mode %s with the OS dark %s gives %s", (mode, osDark, themeId, isDark) => {
    expect(resolveTheme(prefs(mode), osDark)).toEqual({ themeId, isDark });
  });
});

describe("fontStacks", () => {
  it.each([
    ["apple", "", apple.stack],
    ["serif", "", fontPresets[3].stack],
    ["unknown", "", apple.stack],
    ["custom", "   ", apple.stack],
    ["custom", "  LXGW Wen'Kai ", `'LXGW WenKai', ${apple.stack}`],
  ])("%s / %j", (fontPreset, customSystemFont, sans) => {
    expect(fontStacks({ fontPreset, customSystemFont }).sans).toBe(sans);
  });

  it("gives the custom family a heading stack too", () => {
    expect(fontStacks({ fontPreset: "custom", customSystemFont: "Inter" }).display).toBe(
      `'Inter', ${apple.displayStack}`,
    );
  });

  it("ends every preset in families a Debian desktop has", () => {
    for (const preset of fontPresets) {
      expect(preset.stack).toMatch(/'(Noto Sans|Noto Serif|DejaVu Sans Mono)[^']*'/);
      expect(preset.displayStack).toMatch(/'(Noto Sans|Noto Serif|DejaVu Sans Mono)[^']*'/);
    }
  });
});

describe("applying and following the preferences", () => {
  it("marks the root with the defaults when nothing is stored", () => {
    fakeColorScheme(true);
    expect(applyAppearance(loadAppearancePrefs())).toEqual({ themeId: "apple-light", isDark: false });
    expect(root().dataset.theme).toBe("apple-light");
    expect(root().dataset.themeMode).toBe("light");
    expect(root().dataset.font).toBe("apple");
    expect(root().style.colorScheme).toBe("light");
    expect(root().style.getPropertyValue("--ov-font-sans")).toBe(apple.stack);
    expect(root().style.getPropertyValue("--ov-font-display")).toBe(apple.displayStack);
  });

  it("follows the system scheme in mode system without a reload, until unsubscribed", () => {
    const scheme = fakeColorScheme(true);
    window.localStorage.setItem(APPEARANCE_STORAGE_KEY, JSON.stringify({ mode: "system" }));
    const seen: string[] = [];
    const stop = subscribeAppearance((_prefs, resolution) => seen.push(resolution.themeId));
    expect(root().dataset.theme).toBe("forest");
    expect(root().dataset.themeMode).toBe("dark");
    scheme.set(false);
    expect(root().dataset.theme).toBe("apple-light");
    expect(seen).toEqual(["forest", "apple-light"]);
    stop();
    expect(scheme.listeners.size).toBe(0);
    scheme.set(true);
    expect(seen).toHaveLength(2);
  });

  it("re-applies when another window's save arrives as a storage event", () => {
    fakeColorScheme(false);
    const listener = vi.fn();
    const stop = subscribeAppearance(listener);
    // Another window wrote the shared storage; this one only hears the event.
    window.localStorage.setItem(APPEARANCE_STORAGE_KEY, JSON.stringify({ mode: "dark", preferredDark: "obsidian" }));
    window.dispatchEvent(new StorageEvent("storage", { key: "orvane_other_flag" }));
    expect(root().dataset.theme).toBe("apple-light");
    window.dispatchEvent(new StorageEvent("storage", { key: APPEARANCE_STORAGE_KEY }));
    expect(root().dataset.theme).toBe("obsidian");
    expect(listener).toHaveBeenLastCalledWith(expect.objectContaining({ mode: "dark" }), {
      themeId: "obsidian",
      isDark: true,
    });
    stop();
  });

  it("saves a patch over the stored record, applies it and announces it", () => {
    fakeColorScheme(false);
    window.localStorage.setItem(APPEARANCE_STORAGE_KEY, "{corrupt");
    const announced = vi.fn();
    window.addEventListener(APPEARANCE_UPDATED_EVENT, (event) => announced((event as CustomEvent).detail));
    const merged = saveAppearancePrefs({ mode: "dark", fontPreset: "mono", priorityDisplayStyle: "dots" });
    expect(merged).toEqual({ ...defaultAppearancePrefs(), mode: "dark", fontPreset: "mono" });
    expect(JSON.parse(window.localStorage.getItem(APPEARANCE_STORAGE_KEY) ?? "")).toEqual(merged);
    expect(announced).toHaveBeenCalledWith(merged);
    expect(root().dataset.theme).toBe("forest");
    expect(root().dataset.font).toBe("mono");
  });

  it("a subscriber in this window follows its own saves", () => {
    fakeColorScheme(false);
    const listener = vi.fn();
    const stop = subscribeAppearance(listener);
    saveAppearancePrefs({ showFocusStateBadges: true });
    expect(listener).toHaveBeenLastCalledWith(expect.objectContaining({ showFocusStateBadges: true }), {
      themeId: "apple-light",
      isDark: false,
    });
    stop();
  });
});

describe("installed fonts", () => {
  /**
   * A canvas whose text is wider only in the families this machine "has"; with `unknownWidth`, an
   * unknown family falls back to a font other than the bare generic one.
   */
  function fakeCanvas(installed: string[], unknownWidth = 100) {
    const context = {
      font: "",
      measureText() {
        const family = /"([^"]+)"/.exec(this.font)?.[1];
        if (!family) return { width: 100 };
        return { width: installed.includes(family) ? 120.5 : unknownWidth };
      },
    };
    const create = document.createElement.bind(document);
    vi.spyOn(document, "createElement").mockImplementation((tag: string) =>
      tag === "canvas" ? ({ getContext: () => context } as unknown as HTMLCanvasElement) : create(tag),
    );
  }

  it("lists the candidates that change the sample's width, in the candidates' order", () => {
    fakeCanvas(["Inter", "Noto Sans SC"]);
    expect(detectInstalledFonts()).toEqual(["Noto Sans SC", "Inter"]);
  });

  it("measures against an unknown family's fallback, not only the bare generic family", () => {
    // As WebKitGTK under a Chinese locale: unknown families fall back to the CJK font.
    fakeCanvas(["Inter"], 92);
    expect(detectInstalledFonts()).toEqual(["Inter"]);
  });

  it("asks the web view's font list first, and probes when it is refused or empty", async () => {
    const query = vi
      .fn()
      .mockResolvedValue([{ family: "Zeta" }, { family: "" }, { family: "Alpha" }, { family: "Zeta" }]);
    Object.assign(window, { queryLocalFonts: query });
    expect(await listLocalFonts()).toEqual(["Alpha", "Zeta"]);

    fakeCanvas(["Georgia"]);
    query.mockRejectedValue(new Error("denied"));
    expect(await listLocalFonts()).toEqual(["Georgia"]);
    query.mockResolvedValue([]);
    expect(await listLocalFonts()).toEqual(["Georgia"]);
    delete (window as { queryLocalFonts?: unknown }).queryLocalFonts;
  });

  it("asks the desktop's font list where the web view has no query, and probes when it fails or is empty", async () => {
    let answer: () => unknown = () => ["Zeta", "Noto Sans CJK SC", "", "Zeta", "Alpha"];
    const shell = installFakeShell({ list_local_fonts: () => answer() });
    try {
      fakeCanvas(["Georgia"]);
      expect(await listLocalFonts()).toEqual(["Alpha", "Noto Sans CJK SC", "Zeta"]);
      answer = () => {
        throw new Error("listing the installed fonts is not supported on this platform");
      };
      expect(await listLocalFonts()).toEqual(["Georgia"]);
      answer = () => [];
      expect(await listLocalFonts()).toEqual(["Georgia"]);
      expect(shell.count("list_local_fonts")).toBe(3);
    } finally {
      shell.remove();
    }
    // Outside the shell (the browser preview) there is no desktop to ask.
    expect(await listLocalFonts()).toEqual(["Georgia"]);
  });
});
