// A text or number field that keeps what the user types as a local draft and hands it on only
// when the typing is done: on blur, on Enter, or after a short pause. Saving on every keystroke
// would echo the store's trimmed and clamped value back into the field while the user is still
// typing, so "喝水 休息" or an interval of 120 could never be typed.
import { useCallback, useEffect, useRef, useState, type ChangeEvent, type KeyboardEvent } from "react";
import { useImeGuard } from "../lib/useImeGuard";

/** The pause in typing after which a draft is handed on. */
export const DRAFT_PAUSE_MS = 700;

export interface DraftFieldProps {
  value: string;
  onChange: (event: ChangeEvent<HTMLInputElement>) => void;
  onFocus: () => void;
  onBlur: () => void;
  onKeyDown: (event: KeyboardEvent<HTMLInputElement>) => void;
  onCompositionStart: () => void;
  onCompositionEnd: () => void;
}

/**
 * `value` is the text of the latest stored record. While the field has the focus the draft is
 * the user's own and a stored value arriving in between does not overwrite it; a stored value
 * that arrives while the field is not in use replaces the draft. `commit` is always the latest
 * one given, so a commit is built from the latest record; it may return the text as it will be
 * stored (clamped, trimmed), which the field then shows at once.
 */
export function useDraftField(
  value: string,
  commit: (draft: string) => string | void,
  pauseMs = DRAFT_PAUSE_MS,
): DraftFieldProps {
  const [draft, setDraft] = useState(value);
  const editing = useRef(false);
  const dirty = useRef(false);
  const draftRef = useRef(value);
  const commitRef = useRef(commit);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const ime = useImeGuard();
  commitRef.current = commit;

  const cancelPause = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };
  const flush = useCallback((showStored: boolean) => {
    cancelPause();
    if (!dirty.current) return;
    dirty.current = false;
    const stored = commitRef.current(draftRef.current);
    if (showStored && typeof stored === "string") {
      draftRef.current = stored;
      setDraft(stored);
    }
  }, []);

  // Outside editing the field follows the stored record.
  useEffect(() => {
    if (!editing.current && !dirty.current) {
      draftRef.current = value;
      setDraft(value);
    }
  }, [value]);

  // A draft still pending when the field goes away is not lost.
  useEffect(() => () => flush(false), [flush]);

  const schedulePause = () => {
    cancelPause();
    timer.current = setTimeout(function pause() {
      // An input method still composing is not a pause.
      if (ime.isImeEvent()) timer.current = setTimeout(pause, pauseMs);
      else flush(false);
    }, pauseMs);
  };

  return {
    value: draft,
    onChange: (event) => {
      const text = event.target.value;
      draftRef.current = text;
      dirty.current = true;
      setDraft(text);
      schedulePause();
    },
    onFocus: () => {
      editing.current = true;
    },
    onBlur: () => {
      editing.current = false;
      flush(true);
    },
    onKeyDown: (event) => {
      if (event.key !== "Enter" || ime.isImeEvent(event)) return;
      event.preventDefault();
      flush(true);
    },
    onCompositionStart: ime.onCompositionStart,
    onCompositionEnd: ime.onCompositionEnd,
  };
}
