// The half-hour slots as a scrolling grid; the chosen slot (or the marked one) is centred on opening.
import { useLayoutEffect, useRef } from "react";
import { halfHourSlots } from "../lib/dates";

export interface SlotGridProps {
  value: string;
  /** Outlined slot (the current half hour); also centred when nothing is chosen. */
  marked?: string;
  columns: number;
  onPick: (slot: string) => void;
}

export function SlotGrid({ value, marked, columns, onPick }: SlotGridProps) {
  const box = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    const target = value || marked;
    const element = box.current;
    if (!element || !target) return;
    const slot = element.querySelector<HTMLElement>(`[data-slot="${target}"]`);
    if (slot) element.scrollTop = slot.offsetTop - element.clientHeight / 2 + slot.offsetHeight / 2;
    // Only on opening: the list does not jump while the user scrolls it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);
  return (
    <div
      ref={box}
      className="ov-slot-grid ov-scroll"
      role="listbox"
      style={{ gridTemplateColumns: `repeat(${columns}, minmax(0, 1fr))` }}
    >
      {halfHourSlots.map((slot) => (
        <button
          type="button"
          key={slot}
          role="option"
          aria-selected={slot === value}
          data-slot={slot}
          data-selected={slot === value ? "true" : "false"}
          data-marked={slot === marked ? "true" : "false"}
          className="ov-slot tabular-nums"
          onClick={() => onPick(slot)}
        >
          {slot}
        </button>
      ))}
    </div>
  );
}
