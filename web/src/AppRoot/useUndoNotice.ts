// The undo notice under the panel: shown for 3.6 s, held while the pointer rests on it.
import { useCallback, useState } from "react";
import { errorText } from "../lib/errorText";
import type { UndoNotice } from "./useTaskActions";
import { useTimedNotice } from "./useTimedNotice";

export const UNDO_NOTICE_MS = 3600;

export function useUndoNotice(showError: (text: string) => void) {
  const { notice, show, clear, hold } = useTimedNotice<UndoNotice>(UNDO_NOTICE_MS);
  const [hovered, setHovered] = useState(false);

  const onPointerEnter = useCallback(() => {
    setHovered(true);
    hold(true);
  }, [hold]);
  const onPointerLeave = useCallback(() => {
    setHovered(false);
    hold(false);
  }, [hold]);
  /** Hides the notice and runs its undo; a failure shows as the error notice. */
  const onUndo = useCallback(() => {
    if (!notice) return;
    clear();
    setHovered(false);
    notice.action().catch((error: unknown) => showError(errorText(error)));
  }, [notice, clear, showError]);

  return { notice, hovered, show, onPointerEnter, onPointerLeave, onUndo };
}
