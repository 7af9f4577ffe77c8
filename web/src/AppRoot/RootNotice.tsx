// The bar under the panel: the error notice when there is one, else the undo notice with its
// undo button and the rail that runs out with its time.
import { useEffect } from "react";
import { SproutIcon } from "../TaskVisuals";
import type { UndoNotice } from "./useTaskActions";

export interface RootNoticeProps {
  error: string | null;
  undo: UndoNotice | null;
  undoHovered: boolean;
  undoLabel: string;
  onUndo: () => void;
  /** The undo notice has been drawn: its time starts now. */
  onSeen: () => void;
  onPointerEnter: () => void;
  onPointerLeave: () => void;
}

/** Calls `onSeen` once the frame after the one that drew the notice has come. */
function useSeenAfterDrawn(id: string | null, onSeen: () => void): void {
  useEffect(() => {
    if (id === null) return;
    let second = 0;
    const first = requestAnimationFrame(() => {
      second = requestAnimationFrame(onSeen);
    });
    return () => {
      cancelAnimationFrame(first);
      cancelAnimationFrame(second);
    };
  }, [id, onSeen]);
}

export function RootNotice({
  error,
  undo,
  undoHovered,
  undoLabel,
  onUndo,
  onSeen,
  onPointerEnter,
  onPointerLeave,
}: RootNoticeProps) {
  useSeenAfterDrawn(error === null && undo ? undo.id : null, onSeen);
  if (error !== null) {
    return (
      <div className="ov-root-notice ov-root-notice-error" role="alert">
        {error}
      </div>
    );
  }
  if (!undo) return null;
  return (
    <div
      key={undo.id}
      className="ov-root-notice ov-root-notice-undo"
      role="status"
      onMouseEnter={onPointerEnter}
      onMouseMove={onPointerEnter}
      onMouseDown={onPointerEnter}
      onMouseLeave={onPointerLeave}
    >
      {undo.kind === "complete" ? (
        <span className="ov-root-notice-label">
          <SproutIcon size={14} />
          <span className="ov-root-plus-one">+1</span>
          <span className="ov-root-notice-text">{undo.title}</span>
        </span>
      ) : (
        <span className="ov-root-notice-label">
          <span className="ov-root-notice-text">{undo.label}</span>
        </span>
      )}
      <button type="button" className="ov-root-notice-undo-btn" onClick={onUndo}>
        {undoLabel}
      </button>
      <span className={`ov-root-notice-rail ${undoHovered ? "ov-paused" : ""}`} key={`${undo.id}-${undoHovered}`} />
    </div>
  );
}
