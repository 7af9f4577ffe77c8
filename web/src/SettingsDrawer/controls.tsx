// The drawer's small controls: a switch, a check box, and text and number fields that commit
// their draft when the typing is done.
import type { InputHTMLAttributes, ReactNode } from "react";
import { Check } from "lucide-react";
import { useDraftField } from "./useDraftField";

export interface SwitchProps {
  checked: boolean;
  onChange: (next: boolean) => void;
  label: string;
  disabled?: boolean;
  small?: boolean;
}

/** A plain switch; `small` is the AI squad's 32 × 18 form, which can also be disabled. */
export function Switch({ checked, onChange, label, disabled = false, small = false }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      disabled={disabled}
      className={`ov-drawer-switch${small ? " ov-drawer-switch-small" : ""}${checked ? " ov-drawer-switch-on" : ""}`}
      onClick={() => onChange(!checked)}
    >
      <span className="ov-drawer-switch-knob" />
    </button>
  );
}

export function CheckBox({
  checked,
  onChange,
  label,
}: {
  checked: boolean;
  onChange: (next: boolean) => void;
  label: string;
}) {
  return (
    <button
      type="button"
      role="checkbox"
      aria-checked={checked}
      aria-label={label}
      className={`ov-drawer-check${checked ? " ov-drawer-check-on" : ""}`}
      onClick={(event) => {
        event.stopPropagation();
        onChange(!checked);
      }}
    >
      {checked ? <Check size={10} strokeWidth={3} aria-hidden="true" /> : null}
    </button>
  );
}

/** A row with a label (and tooltip) on the left and its control on the right. */
export function SettingRow({ label, hint, children }: { label: string; hint?: string; children: ReactNode }) {
  return (
    <div className="ov-drawer-row" title={hint}>
      <span className="ov-drawer-row-label">{label}</span>
      {children}
    </div>
  );
}

type FieldAttributes = Omit<InputHTMLAttributes<HTMLInputElement>, "value" | "onChange" | "type">;

export interface DraftInputProps extends FieldAttributes {
  value: string;
  /** Hands the finished draft on; may return the text as it will be stored. */
  onCommit: (draft: string) => string | void;
  type?: "text" | "number";
}

export function DraftInput({ value, onCommit, type = "text", ...rest }: DraftInputProps) {
  const field = useDraftField(value, onCommit);
  return <input {...rest} type={type} {...field} />;
}
