// The four priority buttons of the capture forms; the effective one is drawn in its colour.
import { priorityOptions } from "../lib/dates";
import { priorityColor } from "../TaskVisuals";
import type { CSSProperties } from "react";
import { pick } from "../lib/localeText";

/** The effective priority's button in its colour: P0 rose, P1 amber, P2 accent, P3 neutral. */
function onStyle(priority: string): CSSProperties {
  if (priority === "P3")
    return { background: "var(--ov-card)", borderColor: "var(--ov-border-strong)", color: "var(--ov-text)" };
  const { color, soft, border } = priorityColor(priority);
  return { background: soft, borderColor: border, color };
}

export interface PriorityButtonsProps {
  locale: string;
  value: string;
  onChoose: (code: string) => void;
}

export function PriorityButtons({ locale, value, onChoose }: PriorityButtonsProps) {
  return (
    <div className="ov-qc-priorities" role="group">
      {priorityOptions("code", locale).map((option) => (
        <button
          key={option.value}
          type="button"
          className={`ov-qc-btn ov-qc-priority${option.value === value ? " is-on" : ""}`}
          style={option.value === value ? onStyle(option.value) : undefined}
          title={option.label}
          aria-pressed={option.value === value}
          onClick={() => onChoose(option.value)}
        >
          {option.short}
        </button>
      ))}
    </div>
  );
}

export interface FocusNowSwitchProps {
  locale: string;
  on: boolean;
  onChange: (on: boolean) => void;
}

export function FocusNowSwitch({ locale, on, onChange }: FocusNowSwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      className={`ov-qc-btn ov-qc-focus${on ? " is-on" : ""}`}
      title={pick(locale, "录入后立即进入专注（自动暂停其他任务）", "Start focusing immediately")}
      onClick={() => onChange(!on)}
    >
      <span className="ov-qc-switch" aria-hidden="true" />
      {pick(locale, "立即专注", "Focus")}
    </button>
  );
}
