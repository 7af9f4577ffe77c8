// Gradient ids unique per drawing, so two logos on one page never share (and lose) a gradient.
import { useId } from "react";

export function useSvgId(prefix: string): string {
  return `${prefix}-${useId().replace(/[^a-zA-Z0-9_-]/g, "")}`;
}
