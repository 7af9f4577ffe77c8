// The small mark beside a focused task's title: an equaliser while its timer runs, two still bars
// while paused, a turning dashed ring while it waits, a rippling dot when it needs the user.
import "./TaskVisuals.css";
import type { CSSProperties } from "react";

export interface FocusStateIndicatorProps {
  focusState: string | null | undefined;
  isRunning: boolean;
  size?: "sm" | "md";
  accentColor?: string;
}

export function FocusStateIndicator({ focusState, isRunning, size = "sm", accentColor }: FocusStateIndicatorProps) {
  const box = size === "sm" ? 14 : 16;
  const boxStyle: CSSProperties = { width: box, height: box };
  if (focusState === "needs_attention") {
    return (
      <span className="ov-focus-indicator" data-state="needs_attention" style={boxStyle} aria-hidden="true">
        <span className="ov-focus-indicator-ring ov-emerald-ripple" />
        <span className="ov-focus-indicator-dot" />
      </span>
    );
  }
  if (focusState === "waiting") {
    return (
      <span className="ov-focus-indicator" data-state="waiting" style={boxStyle} aria-hidden="true">
        <svg className="ov-spin-slow" width={box} height={box} viewBox="0 0 16 16">
          <circle
            cx="8"
            cy="8"
            r="5.5"
            fill="none"
            stroke="var(--ov-indigo)"
            strokeWidth="1.6"
            strokeDasharray="3.2 2.8"
            strokeLinecap="round"
          />
        </svg>
      </span>
    );
  }
  if (isRunning) {
    const eqStyle = { ...boxStyle, ...(accentColor ? { "--ov-eq-color": accentColor } : {}) } as CSSProperties;
    return (
      <span className="ov-focus-indicator" data-state="running" style={eqStyle} aria-hidden="true">
        <span className="ov-eq-bar ov-eq-1" />
        <span className="ov-eq-bar ov-eq-2" />
        <span className="ov-eq-bar ov-eq-3" />
      </span>
    );
  }
  return (
    <span className="ov-focus-indicator" data-state="paused" style={boxStyle} aria-hidden="true">
      <span className="ov-focus-indicator-still" />
      <span className="ov-focus-indicator-still" />
    </span>
  );
}
