// What runs first in every page: the platform and runtime marks on the root element, the
// reduced-effects mark of the browser preview, and two browser behaviours the windows must not have.
import { isNativeShell } from "./nativeBridge";

/** The word `data-runtime` carries inside the desktop shell; the style sheet selects on it. */
export const NATIVE_RUNTIME = "native";

export function detectPlatform(userAgent: string, platform: string): "windows" | "macos" | "other" {
  const text = `${userAgent} ${platform}`.toLowerCase();
  if (text.includes("win")) return "windows";
  if (text.includes("mac")) return "macos";
  return "other";
}

function isEditable(target: EventTarget | null): boolean {
  if (!(target instanceof Element)) return false;
  const element = target.closest("input, textarea, [contenteditable]");
  if (!element) return false;
  if (element instanceof HTMLInputElement) {
    return ["text", "search", "url", "email", "tel", "password", "number", ""].includes(element.type);
  }
  if (element instanceof HTMLTextAreaElement) return true;
  return (element as HTMLElement).isContentEditable;
}

export function isReloadKey(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey">): boolean {
  if (event.key === "F5") return true;
  return (event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "r";
}

export function bootstrapPage(win: Window = window): void {
  const root = win.document.documentElement;
  const native = isNativeShell();
  root.dataset.platform = detectPlatform(win.navigator.userAgent ?? "", win.navigator.platform ?? "");
  root.dataset.runtime = native ? NATIVE_RUNTIME : "browser";
  if (!native) {
    const lite = new URLSearchParams(win.location.search).get("lite") === "1";
    if (win.navigator.webdriver || lite) root.dataset.reducedEffects = "true";
  }

  win.addEventListener("contextmenu", (event) => {
    if (!isEditable(event.target)) event.preventDefault();
  });

  if (native) {
    win.addEventListener("keydown", (event) => {
      if (isReloadKey(event)) event.preventDefault();
    });
  }
}
