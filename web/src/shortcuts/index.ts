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
export {
  previewShortcutStatus,
  shortcutRefusal,
  SHORTCUT_STATUS_SLOTS,
  type ShortcutSlotStatus,
  type ShortcutStatus,
} from "./shortcutStatus";
export { useShortcutStatus } from "./useShortcutStatus";
