// Shortcut helpers for the settings drawer and the guides.
export {
  defaultShortcuts,
  formatShortcut,
  isMacPlatform,
  recordShortcut,
  type FormatShortcutOptions,
  type ShortcutKeyEvent,
  type ShortcutSet,
} from "./shortcuts";
