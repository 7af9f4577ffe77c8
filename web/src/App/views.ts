// The views of the pages, each loaded on demand. Until a view's own module lands, a plain
// stand-in from ./placeholders takes its place; point the import at the real module then.
import { lazy } from "react";

export const MainPanel = lazy(() => import("../MainPanel/MainPanel"));
export const CapsuleView = lazy(() => import("../CapsuleView/CapsuleView"));
export const QuickCaptureWindow = lazy(() => import("../QuickCaptureWindow/QuickCaptureWindow"));
export const ReminderPopupWindow = lazy(() => import("../ReminderPopupWindow/ReminderPopupWindow"));
export const CapsulePreviewWindow = lazy(() => import("./placeholders/PendingWindow"));
