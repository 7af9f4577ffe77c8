// Key recording for the three global shortcuts: while a slot records, every key press on the
// window is swallowed in the capture phase (so Escape closes nothing else); a finished press is
// registered natively first, then stored.
import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "../lib/errorText";
import type { Settings } from "../records";
import { defaultShortcuts, formatShortcut, recordShortcut, type ShortcutSet } from "../shortcuts";

export type ShortcutSlot = keyof ShortcutSet;
export const SHORTCUT_SLOTS: readonly ShortcutSlot[] = ["quickCapture", "clickThrough", "toggleMode"];

export interface ShortcutMessage {
  ok: boolean;
  text: string;
}

interface ShortcutClient {
  updateShortcuts: (quickCapture: string, clickThrough: string, toggleMode: string) => Promise<Settings>;
}

export function storedShortcuts(settings: Settings): ShortcutSet {
  return {
    quickCapture: settings.shortcutQuickCapture,
    clickThrough: settings.shortcutClickThrough,
    toggleMode: settings.shortcutToggleMode,
  };
}

export function useShortcutRecorder(
  api: ShortcutClient,
  settings: Settings,
  onSaveSettings: (record: Settings) => Promise<unknown>,
  texts: { updated: (shortcut: string) => string; resetOk: string },
) {
  const [recording, setRecording] = useState<ShortcutSlot | null>(null);
  const [message, setMessage] = useState<ShortcutMessage | null>(null);
  const latest = useRef({ api, settings, onSaveSettings, texts });
  latest.current = { api, settings, onSaveSettings, texts };

  const apply = useCallback(async (set: ShortcutSet, success: (set: ShortcutSet) => string) => {
    const { api: client, onSaveSettings: save } = latest.current;
    try {
      const record = await client.updateShortcuts(set.quickCapture, set.clickThrough, set.toggleMode);
      await save(record);
      setMessage({ ok: true, text: success(set) });
    } catch (error) {
      setMessage({ ok: false, text: errorText(error) });
    } finally {
      setRecording(null);
    }
  }, []);

  useEffect(() => {
    if (recording === null) return;
    const onKey = (event: KeyboardEvent) => {
      event.preventDefault();
      event.stopPropagation();
      event.stopImmediatePropagation();
      if (event.key === "Escape") {
        setRecording(null);
        setMessage(null);
        return;
      }
      const text = recordShortcut(event);
      if (!text) return;
      const set = { ...storedShortcuts(latest.current.settings), [recording]: text };
      void apply(set, () => latest.current.texts.updated(formatShortcut(text)));
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [recording, apply]);

  const toggle = (slot: ShortcutSlot) => {
    setMessage(null);
    setRecording((current) => (current === slot ? null : slot));
  };
  const reset = () => void apply({ ...defaultShortcuts }, () => latest.current.texts.resetOk);

  return { recording, message, toggle, reset };
}
