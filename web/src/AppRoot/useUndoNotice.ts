// The undo notice under the panel: shown for 3.6 s from when it is first drawn, held while the
// pointer rests on it.
import { useCallback, useRef, useState } from "react";
import { errorText } from "../lib/errorText";
import type { UndoNotice } from "./useTaskActions";
import { useTimedNotice } from "./useTimedNotice";

export const UNDO_NOTICE_MS = 3600;

export function useUndoNotice(showError: (text: string) => void) {
  const { notice, show, clear, hold, seen } = useTimedNotice<UndoNotice>(UNDO_NOTICE_MS, { startWhenSeen: true });
  const [hovered, setHovered] = useState(false);
  const hoveredRef = useRef(false);

  /** Also on a move or press over it: a notice drawn under a resting pointer gets no enter. */
  const onPointerEnter = useCallback(() => {
    if (hoveredRef.current) return;
    hoveredRef.current = true;
    setHovered(true);
    hold(true);
  }, [hold]);
  const onPointerLeave = useCallback(() => {
    hoveredRef.current = false;
    setHovered(false);
    hold(false);
  }, [hold]);
  /** Hides the notice and runs its undo; a failure shows as the error notice. */
  const onUndo = useCallback(() => {
    if (!notice) return;
    clear();
    hoveredRef.current = false;
    setHovered(false);
    notice.action().catch((error: unknown) => showError(errorText(error)));
  }, [notice, clear, showError]);

  return { notice, hovered, show, seen, onPointerEnter, onPointerLeave, onUndo };
}
