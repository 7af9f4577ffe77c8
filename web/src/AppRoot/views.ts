// The views of the pages, each loaded on demand.
import { lazy } from "react";

export const MainPanel = lazy(() => import("../MainPanel/MainPanel"));
export const CapsuleView = lazy(() => import("../CapsuleView/CapsuleView"));
export const QuickCaptureWindow = lazy(() => import("../QuickCaptureWindow/QuickCaptureWindow"));
export const ReminderPopupWindow = lazy(() => import("../ReminderPopupWindow/ReminderPopupWindow"));
export const CapsulePreviewWindow = lazy(() => import("../CapsulePreviewWindow/CapsulePreviewWindow"));
