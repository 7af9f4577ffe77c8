// What became of each global shortcut at the native side's last registration: the settings
// drawer, the guide and the first-run tasks show a refused one as not working.
import type { Settings } from "../records";
import { nativeContract } from "../contract/nativeContract";

export type ShortcutSlot = "quickCapture" | "clickThrough" | "toggleMode";

export interface ShortcutSlotStatus {
  /** The text the slot was registered from. */
  shortcut: string;
  registered: boolean;
  /** Why the system refused it, as the native side says; null when it took. */
  error: string | null;
}

export type ShortcutStatus = Readonly<Record<ShortcutSlot, ShortcutSlotStatus>>;

/** The slots in the native side's order. */
export const SHORTCUT_STATUS_SLOTS = nativeContract.shortcutSlots as readonly ShortcutSlot[];

/** Outside the shell nothing is registered or refused: every shortcut counts as working. */
export function previewShortcutStatus(settings: Settings): ShortcutStatus {
  const slot = (shortcut: string): ShortcutSlotStatus => ({ shortcut, registered: true, error: null });
  return {
    quickCapture: slot(settings.shortcutQuickCapture),
    clickThrough: slot(settings.shortcutClickThrough),
    toggleMode: slot(settings.shortcutToggleMode),
  };
}

/** The refusal of a slot whose shortcut did not take, else null (also while the status is unknown). */
export function shortcutRefusal(status: ShortcutStatus | null, slot: ShortcutSlot): string | null {
  const entry = status?.[slot];
  if (!entry || entry.registered) return null;
  return entry.error ?? "";
}
