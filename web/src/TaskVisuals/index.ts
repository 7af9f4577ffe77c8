// The small visuals every task surface shares.
export { AppLogo } from "./AppLogo";
export { FocusStateIndicator, type FocusStateIndicatorProps } from "./FocusStateIndicator";
export { formatDuration } from "./formatDuration";
export { EmptyStateIllustration, LeafIllustration, PondIllustration } from "./illustrations";
export {
  focusStateCycle,
  nextFocusState,
  priorityBarColor,
  priorityBarColors,
  priorityChipClasses,
  priorityChipClassName,
  priorityColor,
  priorityColors,
  type FocusStateName,
  type PriorityChipClasses,
  type PriorityColor,
} from "./priority";
export { SparkBurst } from "./SparkBurst";
export { SproutIcon } from "./SproutIcon";
export { progressRatio, TaskProgressRail, type RailTask, type TaskProgressRailProps } from "./TaskProgressRail";
