// The frame of the panel's modal dialogs: a backdrop over the whole window that the window drag
// never sees, holding one card; a press on the backdrop itself (not on the card) closes.
import type { MouseEvent, ReactNode } from "react";
import "./ModalFrame.css";

export interface ModalFrameProps {
  exiting?: boolean;
  /** The backdrop's look, one of the variants of ModalFrame.css. */
  tone: "guide" | "wrap-up" | "capture";
  /** The accessible name of the dialog. */
  label: string;
  cardClassName?: string;
  /** Whether a mouse press or only a full click on the backdrop closes. */
  closeOn?: "press" | "click";
  onBackdrop: () => void;
  children: ReactNode;
}

export function ModalFrame({
  exiting = false,
  tone,
  label,
  cardClassName = "",
  closeOn = "press",
  onBackdrop,
  children,
}: ModalFrameProps) {
  const onPress = (event: MouseEvent<HTMLDivElement>) => {
    event.stopPropagation();
    if (closeOn === "press" && event.target === event.currentTarget) onBackdrop();
  };
  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    event.stopPropagation();
    if (closeOn === "click" && event.target === event.currentTarget) onBackdrop();
  };
  return (
    <div
      className={`ov-modal-backdrop is-${tone} ${exiting ? "ov-backdrop-exit" : "ov-backdrop-enter"}`}
      data-no-drag="true"
      data-testid="modal-backdrop"
      onMouseDown={onPress}
      onPointerDown={(event) => event.stopPropagation()}
      onClick={onClick}
    >
      <div
        className={`ov-modal-card glass-surface ${exiting ? "ov-modal-exit" : "ov-spring-enter"} ${cardClassName}`}
        role="dialog"
        aria-modal="true"
        aria-label={label}
      >
        {children}
      </div>
    </div>
  );
}
