// The poster as a PNG data URL for the dialog's preview: drawn again on every change, and once
// more when fonts that were still loading are ready; a drawing that a newer change or closing
// overtook is dropped.
//
// Drawing and encoding the poster hold the page for a while (seconds at full size on a busy
// machine), so the preview is drawn at the size it is shown at, and only after the dialog's
// first frame: the dialog appears at once with its "rendering" line, and the preview follows.
import { useEffect, useState } from "react";
import type { ShareCardData } from "../TrajectoryView/trajectoryFigures";
import { renderShareCanvas, type PosterOptions } from "./drawShareCard";
import { fontsLoading, fontsReady } from "./fontsReady";
import { shareLayout } from "./shareContent";

// The widest the dialog shows each layout's preview, in CSS pixels (ShareCardModal.css).
const PREVIEW_CSS_WIDTH: Readonly<Record<string, number>> = { mobile: 272, desktop: 440 };

/** The poster's scale for a preview as sharp as the screen shows it, never above full size. */
export function previewScale(layoutId: string, pixelRatio: number): number {
  const layout = shareLayout(layoutId);
  const shown = PREVIEW_CSS_WIDTH[layout.id] ?? layout.width;
  return Math.min(1, Math.ceil(shown * Math.max(1, pixelRatio)) / layout.width);
}

function previewUrl(data: ShareCardData, options: PosterOptions): string | null {
  try {
    const scale = previewScale(options.layoutId, window.devicePixelRatio || 1);
    return renderShareCanvas(data, options, scale).toDataURL("image/png", 1);
  } catch {
    return null;
  }
}

/** Runs `work` once the page has drawn its next frame; the result cancels it. */
function afterNextFrame(work: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(work, 0);
  });
  return () => {
    cancelAnimationFrame(frame);
    if (timer !== undefined) clearTimeout(timer);
  };
}

export function useSharePreview(data: ShareCardData, options: PosterOptions): string | null {
  const [url, setUrl] = useState<string | null>(null);
  const { layoutId, themeId, privateMode } = options;
  useEffect(() => {
    let current = true;
    let drawn = false;
    const draw = () => {
      if (!current) return;
      drawn = true;
      const next = previewUrl(data, { layoutId, themeId, privateMode });
      if (next) setUrl(next);
    };
    const cancel = afterNextFrame(draw);
    // Fonts that arrive before the first drawing are in it already.
    if (fontsLoading()) {
      void fontsReady().then(() => {
        if (drawn) draw();
      });
    }
    return () => {
      current = false;
      cancel();
    };
  }, [data, layoutId, themeId, privateMode]);
  return url;
}
