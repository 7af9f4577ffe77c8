// Picks the page's view from the query: every window loads this same page.
import { Suspense, useEffect, useState } from "react";
import AppRoot from "./AppRoot";
import { subscribeAppearance } from "./services";
import { useMotionGate } from "../lib/useMotionGate";
import { CapsulePreviewWindow, QuickCaptureWindow, ReminderPopupWindow } from "./views";

export type PageView = "quick-capture" | "reminder-popup" | "capsule-preview" | "main";

export function viewFromQuery(search: string): PageView {
  const view = new URLSearchParams(search).get("view");
  return view === "quick-capture" || view === "reminder-popup" || view === "capsule-preview" ? view : "main";
}

export default function ViewRouter() {
  const [view] = useState(() => viewFromQuery(window.location.search));

  useEffect(() => subscribeAppearance(), []);
  useMotionGate();

  if (view === "main") return <AppRoot />;
  const Window =
    view === "quick-capture"
      ? QuickCaptureWindow
      : view === "reminder-popup"
        ? ReminderPopupWindow
        : CapsulePreviewWindow;
  return (
    <Suspense fallback={null}>
      <Window />
    </Suspense>
  );
}
