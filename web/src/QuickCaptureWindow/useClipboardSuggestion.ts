// The clipboard's web address or error text, offered as the new task's note.
import { useCallback, useState } from "react";
import { BackendApi } from "../lib/backendApi";
import { classifyClipboard, type ClipboardSuggestion } from "../capture";

export function useClipboardSuggestion() {
  const [suggestion, setSuggestion] = useState<ClipboardSuggestion | null>(null);
  const read = useCallback(async () => {
    try {
      setSuggestion(classifyClipboard(await BackendApi.readClipboardText()));
    } catch {
      // The last suggestion stays.
    }
  }, []);
  return { suggestion, read };
}
