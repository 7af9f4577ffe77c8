// The poster as a PNG data URL for the dialog's preview: drawn again on every change, and once
// more when the page's fonts are ready; a drawing that a newer change or closing overtook is dropped.
import { useEffect, useState } from "react";
import type { ShareCardData } from "../TrajectoryView/trajectoryFigures";
import { renderShareCanvas, type PosterOptions } from "./drawShareCard";
import { fontsReady } from "./fontsReady";

function previewUrl(data: ShareCardData, options: PosterOptions): string | null {
  try {
    return renderShareCanvas(data, options).toDataURL("image/png", 1);
  } catch {
    return null;
  }
}

export function useSharePreview(data: ShareCardData, options: PosterOptions): string | null {
  const [url, setUrl] = useState<string | null>(null);
  const { layoutId, themeId, privateMode } = options;
  useEffect(() => {
    let current = true;
    const draw = () => {
      if (!current) return;
      const next = previewUrl(data, { layoutId, themeId, privateMode });
      if (next) setUrl(next);
    };
    const timer = setTimeout(draw, 0);
    void fontsReady().then(draw);
    return () => {
      current = false;
      clearTimeout(timer);
    };
  }, [data, layoutId, themeId, privateMode]);
  return url;
}
