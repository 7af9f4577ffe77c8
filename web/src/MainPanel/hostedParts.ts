// The dialogs and views the panel hosts, each fetched on first use (and preloaded when the page
// is idle).
import { createElement, lazy, useState, type ComponentType } from "react";

/* eslint-disable @typescript-eslint/no-explicit-any -- each part declares its own props */
type Loader = () => Promise<{ default: ComponentType<any> }>;

export const hostedLoaders = {
  quickCapture: (() => import("../QuickCaptureModal/QuickCaptureModal")) as Loader,
  settingsDrawer: (() => import("../SettingsDrawer/SettingsDrawer")) as Loader,
  quickGuide: (() => import("../QuickGuideModal/QuickGuideModal")) as Loader,
  exitRitual: (() => import("../ExitRitualModal/ExitRitualModal")) as Loader,
  calendar: (() => import("../CalendarView/CalendarView")) as Loader,
  trajectory: (() => import("../TrajectoryView/TrajectoryView")) as Loader,
};

/**
 * A hosted part that renders at once when its module has arrived (after the idle preload or a
 * first use), and suspends only while it is still on its way.
 */
export function hostedPart(loader: Loader): { Part: ComponentType<any>; preload: () => Promise<unknown> } {
  let loaded: ComponentType<any> | null = null;
  const load = () =>
    loader().then((module) => {
      loaded = module.default;
      return module;
    });
  const Pending = lazy(load);
  // Chosen once per mount, so that a part in use is never swapped for another instance.
  const Part = (props: any) => {
    const [component] = useState(() => loaded ?? Pending);
    return createElement(component, props);
  };
  return { Part, preload: load };
}

const quickCapture = hostedPart(hostedLoaders.quickCapture);
const settingsDrawer = hostedPart(hostedLoaders.settingsDrawer);
const quickGuide = hostedPart(hostedLoaders.quickGuide);
const exitRitual = hostedPart(hostedLoaders.exitRitual);
const calendar = hostedPart(hostedLoaders.calendar);
const trajectory = hostedPart(hostedLoaders.trajectory);

export const QuickCaptureModal = quickCapture.Part;
export const SettingsDrawer = settingsDrawer.Part;
export const QuickGuideModal = quickGuide.Part;
export const ExitRitualModal = exitRitual.Part;
export const CalendarView = calendar.Part;
export const TrajectoryView = trajectory.Part;

// The journey's share dialog comes with the journey view; its poster also needs the faces it
// writes in, which the web view loads only when they are first drawn.
const posterFonts = () => import("../ShareCardModal/drawShareCard").then((module) => module.warmPosterFonts());

/** Fetches every hosted part and what they draw with; the panel calls it when the page is idle. */
export const allHostedLoaders = [
  ...[quickCapture, settingsDrawer, quickGuide, exitRitual, calendar, trajectory].map((part) => part.preload),
  posterFonts,
];

// The ambient popover is small and shown with the header; it is not fetched apart.
export { default as AmbientSoundPopover } from "../AmbientPopover/AmbientSoundPopover";
