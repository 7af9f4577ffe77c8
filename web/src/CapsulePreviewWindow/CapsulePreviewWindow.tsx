// The capsule preview window's page: a short scene that shows, at the real place on the desktop,
// how large the chosen capsule is or what an edge peek looks like, then hides its window. The
// pointer passes through the whole page.
import { useEffect, type CSSProperties } from "react";
import { applyAppearance, loadAppearancePrefs } from "../appearance";
import { BackendApi } from "../lib/backendApi";
import { useNativeEvent } from "../lib/useNativeEvent";
import type { CapsulePreviewPayload } from "../records";
import { usePreviewScene } from "./usePreviewScene";
import "./CapsulePreviewWindow.css";
import { pick } from "../lib/localeText";

interface PreviewSize {
  height: number;
  padding: number;
  titleFont: number;
  zh: string;
  en: string;
}

const SIZES: Record<"compact" | "standard" | "large", PreviewSize> = {
  compact: { height: 30, padding: 10, titleFont: 11, zh: "小巧 · 240×30", en: "Compact · 240×30" },
  standard: { height: 34, padding: 12, titleFont: 12, zh: "标准 · 280×34", en: "Standard · 280×34" },
  large: { height: 40, padding: 14, titleFont: 13, zh: "舒适 · 340×40", en: "Large · 340×40" },
};

/** A capsule opacity that is missing or 0 is the settings' default. */
const DEFAULT_OPACITY = 0.84;

export function previewSize(size: string | null | undefined): PreviewSize {
  return size === "compact" || size === "large" ? SIZES[size] : SIZES.standard;
}

export function previewOpacity(opacity: number | null | undefined): number {
  const value = typeof opacity === "number" && Number.isFinite(opacity) && opacity !== 0 ? opacity : DEFAULT_OPACITY;
  return Math.min(1, Math.max(0.55, value));
}

export function previewIsChinese(locale: string | null | undefined): boolean {
  return (locale ?? "zh-CN").toLowerCase().startsWith("zh");
}

function applyPrefs() {
  applyAppearance(loadAppearancePrefs());
}

export default function CapsulePreviewWindow() {
  const scene = usePreviewScene(() => void BackendApi.hideCapsulePreview().catch(() => {}));
  const { show } = scene;

  useEffect(() => {
    applyPrefs();
    window.addEventListener("storage", applyPrefs);
    let live = true;
    BackendApi.getCapsulePreviewData()
      .then((payload) => {
        if (live && payload) show(payload);
      })
      .catch(() => {});
    return () => {
      live = false;
      window.removeEventListener("storage", applyPrefs);
    };
  }, [show]);

  useNativeEvent<CapsulePreviewPayload | null>("capsule-preview-data", (payload) => {
    if (!payload) return;
    applyPrefs();
    show(payload);
  });

  const { payload, phase, exiting } = scene;
  if (!payload) return <div className="ov-capsule-preview-page" data-testid="capsule-preview" />;

  // The preview counts every Chinese locale (and none) as Chinese.
  const textLocale = previewIsChinese(payload.locale) ? "zh-CN" : "en";
  const peek = payload.kind === "edge_peek";
  const size = previewSize(payload.capsuleSize);
  const exitClass = exiting ? "ov-preview-exit" : "";

  if (peek && phase !== "peeking") {
    const edge = payload.dockEdge === "top" || payload.dockEdge === "right" ? payload.dockEdge : "left";
    return (
      <div className={`ov-capsule-preview-page ${exitClass}`} data-testid="capsule-preview">
        <div className="ov-capsule-preview-edge" data-edge={edge} data-testid="capsule-preview-edge" />
      </div>
    );
  }

  const opacity = previewOpacity(payload.opacity);
  const pillStyle: CSSProperties = {
    height: size.height,
    paddingLeft: size.padding,
    paddingRight: size.padding,
    background: `rgba(var(--ov-capsule-rgb), ${opacity})`,
    ...(peek
      ? {
          borderColor: "rgba(245, 158, 11, 0.45)",
          backgroundImage: "linear-gradient(96deg, rgba(245, 158, 11, 0.14), transparent 62%)",
        }
      : {
          borderColor: "var(--ov-accent-border)",
          backgroundImage: "linear-gradient(96deg, var(--ov-accent-soft), transparent 60%)",
        }),
  };
  const label = pick(textLocale, size.zh, size.en);
  const title = peek
    ? pick(textLocale, "正在专注当前任务", "Focusing current task")
    : pick(textLocale, `青屿待办时间胶囊 · ${label}`, `Velloran Capsule · ${label}`);

  return (
    <div className={`ov-capsule-preview-page ${exitClass}`} data-testid="capsule-preview">
      <div
        key={`${payload.kind}-${payload.capsuleSize}-${payload.runId}`}
        className={`ov-capsule-preview-pill ${peek ? "ov-undock-spring ov-peek-care-glow" : "ov-surface-enter"}`}
        data-dock-edge={payload.dockEdge}
        data-testid="capsule-preview-pill"
        style={pillStyle}
      >
        <span className="ov-capsule-preview-eq" aria-hidden="true">
          <span className="ov-eq-bar ov-eq-1" />
          <span className="ov-eq-bar ov-eq-2" />
          <span className="ov-eq-bar ov-eq-3" />
        </span>
        <span className="ov-capsule-preview-title" style={{ fontSize: size.titleFont }}>
          {title}
        </span>
        <span className="ov-capsule-preview-badge">{pick(textLocale, "预览", "Preview")}</span>
      </div>
      {peek ? (
        <div
          className="ov-capsule-preview-care ov-spring-enter"
          data-testid="capsule-preview-care"
          style={{ background: `rgba(var(--ov-capsule-rgb), ${opacity})` }}
        >
          <span className="ov-capsule-preview-badge is-amber">{pick(textLocale, "探个头", "Peek")}</span>
          <span>{pick(textLocale, "探个头看看你，喝口水歇歇眼～", "Just peeking in — hydrate & rest your eyes")}</span>
          <span className="ov-capsule-preview-bar ov-edge-peek-bar" />
        </div>
      ) : null}
    </div>
  );
}
