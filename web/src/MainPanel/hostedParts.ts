// The dialogs and views the panel hosts, each fetched on first use (and preloaded when the page
// is idle). Until a part's own module lands, a stand-in from ./placeholders takes its place;
// point its loader at the real module then.
import { lazy, type ComponentType } from "react";

/* eslint-disable @typescript-eslint/no-explicit-any -- each part declares its own props */
type Loader = () => Promise<{ default: ComponentType<any> }>;

export const hostedLoaders = {
  quickCapture: (() => import("../QuickCaptureModal/QuickCaptureModal")) as Loader,
  settingsDrawer: (() => import("./placeholders/PendingDialog")) as Loader,
  quickGuide: (() => import("../QuickGuideModal/QuickGuideModal")) as Loader,
  exitRitual: (() => import("../ExitRitualModal/ExitRitualModal")) as Loader,
  calendar: (() => import("./placeholders/PendingView")) as Loader,
  trajectory: (() => import("./placeholders/PendingView")) as Loader,
};

export const allHostedLoaders = Object.values(hostedLoaders);

export const QuickCaptureModal = lazy(hostedLoaders.quickCapture);
export const SettingsDrawer = lazy(hostedLoaders.settingsDrawer);
export const QuickGuideModal = lazy(hostedLoaders.quickGuide);
export const ExitRitualModal = lazy(hostedLoaders.exitRitual);
export const CalendarView = lazy(hostedLoaders.calendar);
export const TrajectoryView = lazy(hostedLoaders.trajectory);

// The ambient popover is small and shown with the header; it is not fetched apart.
export { default as AmbientSoundPopover } from "../AmbientPopover/AmbientSoundPopover";
