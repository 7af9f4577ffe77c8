// The page side of the three global shortcuts: the defaults, the stored text of a key press
// and the display form of a stored text on the user's platform.

export interface ShortcutSet {
  quickCapture: string;
  clickThrough: string;
  toggleMode: string;
}

export const defaultShortcuts: Readonly<ShortcutSet> = Object.freeze({
  quickCapture: "Alt+Space",
  clickThrough: "Alt+L",
  toggleMode: "Alt+M",
});

/** The fields of a key event that a shortcut is recorded from. */
export interface ShortcutKeyEvent {
  code: string;
  altKey: boolean;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
}

const NAMED_KEYS = new Set([
  "Space",
  "Enter",
  "Backspace",
  "Tab",
  "ArrowUp",
  "ArrowDown",
  "ArrowLeft",
  "ArrowRight",
  "Minus",
  "Equal",
  "BracketLeft",
  "BracketRight",
  "Backslash",
  "Semicolon",
  "Quote",
  "Comma",
  "Period",
  "Slash",
  "Backquote",
]);
const KEY_CODE_RE = /^(Key[A-Z]|Digit[0-9]|F([1-9]|1[0-2]))$/;

/**
 * The stored text of a key press, modifiers first ("Control+Shift+KeyK"), or null when the
 * press holds no Super, Control or Alt, or its key cannot be a shortcut's main key.
 */
export function recordShortcut(event: ShortcutKeyEvent): string | null {
  if (!event.metaKey && !event.ctrlKey && !event.altKey) return null;
  const key = event.code;
  if (!KEY_CODE_RE.test(key) && !NAMED_KEYS.has(key)) return null;
  const parts: string[] = [];
  if (event.metaKey) parts.push("Super");
  if (event.ctrlKey) parts.push("Control");
  if (event.altKey) parts.push("Alt");
  if (event.shiftKey) parts.push("Shift");
  parts.push(key);
  return parts.join("+");
}

const MAC_PATTERN = /mac|iphone|ipad|ipod/i;

/** Whether the web view runs on an Apple platform, by its platform name or else its user agent. */
export function isMacPlatform(nav: Pick<Navigator, "platform" | "userAgent"> | undefined = globalNavigator()): boolean {
  if (!nav) return false;
  if (nav.platform) return MAC_PATTERN.test(nav.platform);
  return MAC_PATTERN.test(nav.userAgent ?? "");
}

function globalNavigator(): Navigator | undefined {
  return typeof navigator === "undefined" ? undefined : navigator;
}

const MODIFIER_LABELS: Record<string, { mac: string; other: string }> = {
  Super: { mac: "⌘", other: "Win" },
  Command: { mac: "⌘", other: "Win" },
  Cmd: { mac: "⌘", other: "Win" },
  Meta: { mac: "⌘", other: "Win" },
  Alt: { mac: "⌥", other: "Alt" },
  Option: { mac: "⌥", other: "Alt" },
  Control: { mac: "⌃", other: "Ctrl" },
  Ctrl: { mac: "⌃", other: "Ctrl" },
  Shift: { mac: "⇧", other: "Shift" },
};

export interface FormatShortcutOptions {
  compact?: boolean;
  /** The platform to format for; the web view's own when not given. */
  mac?: boolean;
}

/** The display form of a stored shortcut text: "Ctrl + Shift + K", "Ctrl+Shift+K" or "⌃⇧K". */
export function formatShortcut(text: string, options: FormatShortcutOptions = {}): string {
  if (!text) return "";
  const mac = options.mac ?? isMacPlatform();
  const tokens = text
    .split("+")
    .map((t) => t.trim())
    .filter((t) => t !== "")
    .map((token) => {
      const modifier = MODIFIER_LABELS[token];
      if (modifier) return mac ? modifier.mac : modifier.other;
      if (token.startsWith("Key")) return token.slice(3);
      if (token.startsWith("Digit")) return token.slice(5);
      return token;
    });
  if (mac) return tokens.join("");
  return tokens.join(options.compact ? "+" : " + ");
}
