// Tells the native side when the view of a window mode has been drawn for the window's shape:
// a window that took another shape shows nothing of its page until then. Rendered beside the
// view inside its Suspense boundary, so it reports only once the view itself is drawn, not its
// loading fallback.
import { useEffect } from "react";
import type { BackendApiClient } from "../lib/backendApi";
import { isNativeShell } from "../lib/nativeBridge";
import { currentViewport, type Viewport, type WindowMode } from "./useWindowMode";

/** How long the new view waits for the viewport of the new shape before it reports anyway. */
export const SHAPE_WAIT_MS = 1000;

export interface ModeDrawnReportProps {
  api: BackendApiClient;
  mode: WindowMode;
  /** The viewport the window had before it took this mode's shape; none at start. */
  shapeLeft: { readonly current: Viewport | null };
}

export function ModeDrawnReport({ api, mode, shapeLeft }: ModeDrawnReportProps) {
  useEffect(() => {
    // Only a native window holds its view; the browser preview has nothing to tell.
    if (!isNativeShell()) return;
    const before = shapeLeft.current;
    const started = performance.now();
    let drawn = 0;
    let frame = 0;
    const next = () => {
      const now = currentViewport();
      const reshaped = !before || now.width !== before.width || now.height !== before.height;
      // The first frame in the new viewport draws the view there; the one after it knows that
      // frame went out.
      if (reshaped || performance.now() - started > SHAPE_WAIT_MS) drawn += 1;
      if (drawn >= 2) {
        api.reportMainViewDrawn(mode).catch(() => {});
        return;
      }
      frame = requestAnimationFrame(next);
    };
    frame = requestAnimationFrame(next);
    return () => cancelAnimationFrame(frame);
  }, [api, mode, shapeLeft]);
  return null;
}
