// The capsule and reminder-card previews the drawer starts, each shown for a while and forgotten
// again; when the drawer goes away both are called back.
import { useCallback, useEffect, useRef, useState } from "react";
import type { BackendApiClient } from "../lib/backendApi";
import type { Settings } from "../records";
import { capsuleOpacityOf } from "./settingsEdits";

export type CapsulePreviewKind = "size" | "edge_peek";
export type PopupPreviewKind = "periodic" | "task";

export const EDGE_PEEK_PREVIEW_MS = 6_200;
export const SIZE_PREVIEW_MS = 3_400;
export const POPUP_PREVIEW_MS = 5_200;

type Timer = ReturnType<typeof setTimeout> | null;

export interface DrawerPreviews {
  capsuleKind: CapsulePreviewKind | null;
  popupKind: PopupPreviewKind | null;
  previewCapsule: (kind: CapsulePreviewKind, size?: string) => void;
  previewPopup: (kind: PopupPreviewKind) => void;
}

export function useDrawerPreviews(
  api: Pick<BackendApiClient, "showCapsulePreview" | "hideCapsulePreview" | "hideReminderPopup">,
  settings: Settings,
  locale: string,
  onPreviewPeriodic: () => unknown,
  onPreviewTaskAlert: () => unknown,
): DrawerPreviews {
  const [capsuleKind, setCapsuleKind] = useState<CapsulePreviewKind | null>(null);
  const [popupKind, setPopupKind] = useState<PopupPreviewKind | null>(null);
  const capsuleTimer = useRef<Timer>(null);
  const popupTimer = useRef<Timer>(null);
  const latest = useRef({ api, settings, locale, onPreviewPeriodic, onPreviewTaskAlert });
  latest.current = { api, settings, locale, onPreviewPeriodic, onPreviewTaskAlert };

  const previewCapsule = useCallback((kind: CapsulePreviewKind, size?: string) => {
    const { api: client, settings: record, locale: lang } = latest.current;
    if (capsuleTimer.current !== null) clearTimeout(capsuleTimer.current);
    setCapsuleKind(kind);
    const timer = setTimeout(
      () => {
        capsuleTimer.current = null;
        setCapsuleKind(null);
      },
      kind === "edge_peek" ? EDGE_PEEK_PREVIEW_MS : SIZE_PREVIEW_MS,
    );
    capsuleTimer.current = timer;
    const opacity = Math.min(1, Math.max(0.55, capsuleOpacityOf(record)));
    client
      .showCapsulePreview({
        kind,
        capsuleSize: size ?? record.capsuleSize,
        dockEdge: record.capsuleDockEdge || "none",
        opacity,
        locale: lang,
        runId: Date.now(),
      })
      .catch(() => {
        // Only this run's failure ends the text early; a later preview keeps its own.
        if (capsuleTimer.current !== timer) return;
        clearTimeout(timer);
        capsuleTimer.current = null;
        setCapsuleKind(null);
      });
  }, []);

  const previewPopup = useCallback((kind: PopupPreviewKind) => {
    if (popupTimer.current !== null) clearTimeout(popupTimer.current);
    setPopupKind(kind);
    popupTimer.current = setTimeout(() => {
      popupTimer.current = null;
      setPopupKind(null);
    }, POPUP_PREVIEW_MS);
    const { onPreviewPeriodic: periodic, onPreviewTaskAlert: task } = latest.current;
    void Promise.resolve(kind === "periodic" ? periodic() : task()).catch(() => {});
  }, []);

  useEffect(
    () => () => {
      const client = latest.current.api;
      if (capsuleTimer.current !== null) clearTimeout(capsuleTimer.current);
      if (popupTimer.current !== null) {
        clearTimeout(popupTimer.current);
        void client.hideReminderPopup().catch(() => {});
      }
      void client.hideCapsulePreview().catch(() => {});
    },
    [],
  );

  return { capsuleKind, popupKind, previewCapsule, previewPopup };
}
