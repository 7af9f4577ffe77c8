// How a priority and a focus state look: the colour tables every task surface shares. Values are
// the style sheet's tokens and colour classes, so a theme change restyles them all.

export type FocusStateName = "focusing" | "waiting" | "needs_attention";

/** The order a state badge steps through on each click. */
export const focusStateCycle: Readonly<Record<FocusStateName, FocusStateName>> = {
  focusing: "waiting",
  waiting: "needs_attention",
  needs_attention: "focusing",
};

/** The state after `state` in the cycle; an unknown state counts as "focusing". */
export function nextFocusState(state: string | null | undefined): FocusStateName {
  return focusStateCycle[(state as FocusStateName) in focusStateCycle ? (state as FocusStateName) : "focusing"];
}

export interface PriorityColor {
  color: string;
  soft: string;
  border: string;
}

const trio = (hue: string): PriorityColor => ({
  color: `var(--ov-${hue})`,
  soft: `var(--ov-${hue}-soft)`,
  border: `var(--ov-${hue}-border)`,
});

export const priorityColors: Readonly<Record<string, PriorityColor>> = {
  P0: trio("rose"),
  P1: trio("amber"),
  P2: trio("accent"),
  P3: trio("emerald"),
};

export interface PriorityChipClasses {
  background: string;
  border: string;
  text: string;
}

export const priorityChipClasses: Readonly<Record<string, PriorityChipClasses>> = {
  P0: { background: "ov-bg-rose-soft", border: "ov-border-rose", text: "ov-text-rose" },
  P1: { background: "ov-bg-amber-soft", border: "ov-border-amber", text: "ov-text-amber" },
  P2: { background: "ov-bg-accent-soft", border: "ov-border-accent", text: "ov-text-accent" },
  P3: { background: "ov-bg-subtle", border: "ov-border-strong", text: "ov-text-2" },
};

export const priorityBarColors: Readonly<Record<string, string>> = {
  P0: "var(--ov-rose)",
  P1: "var(--ov-amber)",
  P2: "var(--ov-accent)",
  P3: "var(--ov-border-strong)",
};

function lookup<T>(table: Readonly<Record<string, T>>, priority: string, fallback: string): T {
  return Object.prototype.hasOwnProperty.call(table, priority) ? table[priority] : table[fallback];
}

/** The colour trio of a priority; anything but P0 to P2 looks like P3. */
export function priorityColor(priority: string): PriorityColor {
  return lookup(priorityColors, priority, "P3");
}

/** The class list of a priority chip; anything but P0 to P2 looks like P3. */
export function priorityChipClassName(priority: string): string {
  const chip = lookup(priorityChipClasses, priority, "P3");
  return `${chip.background} ${chip.border} ${chip.text}`;
}

export function priorityBarColor(priority: string): string {
  return lookup(priorityBarColors, priority, "P3");
}
