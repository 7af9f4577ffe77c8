// The capsule's small icon button: a click acts on the button alone, never on the pill under it.
import type { CSSProperties, ReactNode } from "react";

export function IconButton(props: {
  title: string;
  label?: string;
  onClick: () => void;
  children: ReactNode;
  className?: string;
  style?: CSSProperties;
}) {
  return (
    <button
      type="button"
      className={`ov-capsule-icon-btn ${props.className ?? ""}`}
      title={props.title}
      aria-label={props.label ?? props.title}
      style={props.style}
      onClick={(event) => {
        event.stopPropagation();
        props.onClick();
      }}
    >
      {props.children}
    </button>
  );
}
