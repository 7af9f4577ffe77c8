// A compact half-hour dropdown for reminder windows and quiet ranges.
import { useCallback, useMemo, useRef, useState } from "react";
import { Clock } from "lucide-react";
import { FloatingPopover } from "./FloatingPopover";
import { SlotGrid } from "./SlotGrid";
import { useDismiss } from "./useDismiss";
import "./TimeRangePicker.css";

export interface TimeSlotSelectProps {
  value: string;
  onChange: (slot: string) => void;
  ariaLabel: string;
}

const SHOWN_WHEN_EMPTY = "09:00";

export function TimeSlotSelect({ value, onChange, ariaLabel }: TimeSlotSelectProps) {
  const [open, setOpen] = useState(false);
  const container = useRef<HTMLDivElement>(null);
  const dropdown = useRef<HTMLDivElement | null>(null);
  const parts = useMemo(() => [container, dropdown], []);
  const close = useCallback(() => setOpen(false), []);
  useDismiss(open, parts, close);
  return (
    <div ref={container} className="ov-slot-select">
      <button
        type="button"
        className="ov-slot-select-button tabular-nums"
        aria-label={ariaLabel}
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
      >
        <Clock size={12} aria-hidden="true" />
        {value || SHOWN_WHEN_EMPTY}
      </button>
      {open ? (
        <FloatingPopover
          anchor={container}
          popoverRef={dropdown}
          width={192}
          className="ov-slot-select-dropdown ov-spring-enter"
        >
          <SlotGrid
            value={value}
            columns={3}
            onPick={(slot) => {
              onChange(slot);
              setOpen(false);
            }}
          />
        </FloatingPopover>
      ) : null}
    </div>
  );
}

export default TimeSlotSelect;
