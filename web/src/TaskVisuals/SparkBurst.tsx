// Six dots flying out of a task at the moment it is completed; callers switch it on briefly.
import "./TaskVisuals.css";
import type { CSSProperties } from "react";

const SPARK_COLORS = ["#6EE7B7", "#7DD3FC", "#FDE68A", "#F9A8D4", "#C4B5FD", "#5EEAD4"];

export function SparkBurst({ active }: { active: boolean }) {
  if (!active) return null;
  return (
    <span className="ov-spark-burst" aria-hidden="true">
      {SPARK_COLORS.map((color, k) => (
        <span
          key={color}
          className="ov-spark-dot"
          style={{ background: color, "--spark-angle": `${k * 60}deg` } as CSSProperties}
        />
      ))}
    </span>
  );
}
