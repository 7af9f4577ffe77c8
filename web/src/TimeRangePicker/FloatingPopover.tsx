// A popover drawn over everything, below its anchor (above it when there is no room below) and
// inside the window: lists and cards that clip their content cannot cut it off.
import { useLayoutEffect, useRef, useState, type ReactNode, type RefObject } from "react";
import { createPortal } from "react-dom";

const GAP = 4;
const MARGIN = 6;

export interface FloatingPopoverProps {
  anchor: RefObject<HTMLElement | null>;
  /** Set to the popover's element, so that presses inside it count as inside. */
  popoverRef: RefObject<HTMLDivElement | null>;
  width: number;
  className: string;
  children: ReactNode;
}

export function FloatingPopover({ anchor, popoverRef, width, className, children }: FloatingPopoverProps) {
  const [place, setPlace] = useState<{ top: number; left: number } | null>(null);
  const own = useRef<HTMLDivElement | null>(null);

  useLayoutEffect(() => {
    const box = anchor.current?.getBoundingClientRect();
    const height = own.current?.offsetHeight ?? 0;
    if (!box) return;
    const viewWidth = window.innerWidth || document.documentElement.clientWidth;
    const viewHeight = window.innerHeight || document.documentElement.clientHeight;
    const left = Math.max(MARGIN, Math.min(box.left, viewWidth - width - MARGIN));
    let top = box.bottom + GAP;
    if (top + height > viewHeight - MARGIN && box.top - GAP - height >= MARGIN) top = box.top - GAP - height;
    setPlace({ top, left });
  }, [anchor, width]);

  return createPortal(
    <div
      ref={(element) => {
        own.current = element;
        popoverRef.current = element;
      }}
      className={className}
      role="dialog"
      style={{
        position: "fixed",
        width,
        top: place?.top ?? 0,
        left: place?.left ?? 0,
        visibility: place ? "visible" : "hidden",
      }}
    >
      {children}
    </div>,
    document.body,
  );
}
