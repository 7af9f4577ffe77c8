// The share dialog of the journey tab: the poster in two layouts and three themes with a private
// switch, saved as a PNG through the save dialog, and a ready-made caption to copy.
import { useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { createPortal } from "react-dom";
import { AlertCircle, Check, Copy, Download, EyeOff, Monitor, Share2, Smartphone, Sparkles, X } from "lucide-react";
import type { ShareCardData } from "../TrajectoryView/trajectoryFigures";
import { BackendApi } from "../lib/backendApi";
import { useEscapeKey } from "../lib/useEscapeKey";
import { canvasToPng, renderShareCanvas } from "./drawShareCard";
import { fontsReady } from "./fontsReady";
import { captionPlatforms, shareCaption, shareFileName, shareLayout, shareLayouts, shareThemes } from "./shareContent";
import { usePanelCardRect } from "./usePanelCardRect";
import { useSharePreview } from "./useSharePreview";
import "./ShareCardModal.css";
import { pick } from "../lib/localeText";

export interface ShareCardModalProps {
  data: ShareCardData;
  exiting?: boolean;
  onClose: () => void;
  /** Where the PNG goes; the command bridge's save by default. */
  saveImage?: (image: Blob, defaultName: string) => Promise<string | null>;
}

type SaveStatus = { kind: "success" | "error"; text: string } | null;

export default function ShareCardModal({ data, exiting = false, onClose, saveImage }: ShareCardModalProps) {
  const [layoutId, setLayoutId] = useState<string>("mobile");
  const [themeId, setThemeId] = useState<string>("morning-dew");
  const [privateMode, setPrivateMode] = useState(false);
  const [platform, setPlatform] = useState<string>("moments");
  const [saving, setSaving] = useState(false);
  const [status, setStatus] = useState<SaveStatus>(null);
  const [copied, setCopied] = useState(false);
  const statusTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const copyTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const savingRef = useRef(false);
  const preview = useSharePreview(data, { layoutId, themeId, privateMode });
  const caption = useMemo(() => shareCaption(data, platform, privateMode), [data, platform, privateMode]);
  const layout = shareLayout(layoutId);
  useEscapeKey(true, onClose);
  const cardRect = usePanelCardRect();

  useEffect(
    () => () => {
      if (statusTimer.current) clearTimeout(statusTimer.current);
      if (copyTimer.current) clearTimeout(copyTimer.current);
    },
    [],
  );

  const showStatus = (next: SaveStatus, ms: number) => {
    setStatus(next);
    statusTimer.current = setTimeout(() => setStatus(null), ms);
  };

  const save = async () => {
    if (savingRef.current) return;
    savingRef.current = true;
    setSaving(true);
    if (statusTimer.current) clearTimeout(statusTimer.current);
    setStatus(null);
    try {
      await fontsReady();
      const png = await canvasToPng(renderShareCanvas(data, { layoutId, themeId, privateMode }));
      const path = await (saveImage ?? BackendApi.saveShareImage)(png, shareFileName(data, layoutId));
      if (path) showStatus({ kind: "success", text: pick(data.locale, "已保存图片", "Saved PNG") }, 2200);
    } catch {
      showStatus({ kind: "error", text: pick(data.locale, "保存失败", "Save Failed") }, 2600);
    } finally {
      savingRef.current = false;
      setSaving(false);
    }
  };

  const copy = async () => {
    try {
      await navigator.clipboard.writeText(caption);
      setCopied(true);
      if (copyTimer.current) clearTimeout(copyTimer.current);
      copyTimer.current = setTimeout(() => setCopied(false), 1800);
    } catch {
      // A refused write shows nothing.
    }
  };

  const onBackdrop = (event: MouseEvent<HTMLDivElement>) => {
    if (event.target === event.currentTarget) onClose();
  };

  const dialog = (
    <div
      className={`ov-share-backdrop${cardRect ? " ov-share-in-card" : ""} ${exiting ? "ov-backdrop-exit" : "ov-backdrop-enter"}`}
      style={cardRect ?? undefined}
      data-no-drag="true"
      data-testid="share-backdrop"
      onClick={onBackdrop}
      onPointerDown={(event) => event.stopPropagation()}
    >
      <div
        className={`ov-share-dialog ov-scroll ${exiting ? "ov-modal-exit" : "ov-surface-enter"}`}
        role="dialog"
        aria-modal="true"
        aria-label={pick(data.locale, "轨迹图文分享", "Share Trajectory Card")}
        style={{ maxWidth: layout.id === "desktop" ? 440 : 392 }}
      >
        <header className="ov-share-head">
          <Share2 size={14} className="ov-text-accent" />
          <span className="ov-share-title">
            {pick(data.locale, "青屿回声 · 图文分享", "Islet Echo · Visual Share")}
          </span>
          <button
            type="button"
            className="ov-icon-btn"
            aria-label={pick(data.locale, "关闭", "Close")}
            onClick={onClose}
          >
            <X size={14} />
          </button>
        </header>

        <div className="ov-share-layouts">
          {shareLayouts.map((option) => (
            <button
              key={option.id}
              type="button"
              className={`ov-share-layout${option.id === layout.id ? " ov-share-chosen" : ""}`}
              aria-pressed={option.id === layout.id}
              onClick={() => setLayoutId(option.id)}
            >
              {option.id === "mobile" ? <Smartphone size={14} /> : <Monitor size={14} />}
              <span className="ov-share-layout-label">{pick(data.locale, option.zh, option.en)}</span>
              <span className="ov-share-layout-hint">{pick(data.locale, option.hintZh, option.hintEn)}</span>
            </button>
          ))}
        </div>

        <div className="ov-share-themes">
          {shareThemes.map((theme) => (
            <button
              key={theme.id}
              type="button"
              className={`ov-share-theme${theme.id === themeId ? " ov-share-chosen" : ""}`}
              aria-pressed={theme.id === themeId}
              onClick={() => setThemeId(theme.id)}
            >
              <span className="ov-share-swatch" style={{ background: theme.swatch, borderColor: theme.swatchAccent }} />
              {pick(data.locale, theme.zh, theme.en)}
            </button>
          ))}
          <button
            type="button"
            className={`ov-share-private${privateMode ? " ov-share-private-on" : ""}`}
            aria-pressed={privateMode}
            title={pick(
              data.locale,
              "隐藏具体任务标题，仅展示专注时长与节律，保护工作隐私",
              "Hide specific task titles to protect work privacy",
            )}
            onClick={() => setPrivateMode((on) => !on)}
          >
            <EyeOff size={12} />
            {pick(data.locale, "隐藏任务名", "Private")}
          </button>
        </div>

        <div
          className="ov-share-preview"
          style={{ aspectRatio: layout.aspect, maxWidth: layout.id === "mobile" ? 272 : "100%" }}
          data-testid="share-preview"
        >
          {preview ? (
            <img src={preview} alt={pick(data.locale, "青屿回声分享卡片预览", "Islet Echo share card preview")} />
          ) : (
            <span className="ov-share-rendering">{pick(data.locale, "正在生成分享图…", "Rendering card…")}</span>
          )}
        </div>

        <button
          type="button"
          className={`ov-share-save${status ? ` ov-share-save-${status.kind}` : ""}`}
          disabled={saving}
          onClick={() => void save()}
        >
          {status ? (
            <>
              {status.kind === "success" ? <Check size={13} /> : <AlertCircle size={13} />}
              {status.text}
            </>
          ) : (
            <>
              <Download size={13} />
              {pick(data.locale, "保存分享图", "Save PNG")}
            </>
          )}
        </button>

        <section className="ov-share-caption-box">
          <header className="ov-share-caption-head">
            <Sparkles size={12} className="ov-text-accent" />
            {pick(data.locale, "配套情绪配文", "Ready-to-Post Caption")}
          </header>
          <div className="ov-share-platforms">
            {captionPlatforms.map((option) => (
              <button
                key={option.id}
                type="button"
                className={`ov-share-platform${option.id === platform ? " ov-share-chosen" : ""}`}
                aria-pressed={option.id === platform}
                onClick={() => setPlatform(option.id)}
              >
                {pick(data.locale, option.zh, option.en)}
              </button>
            ))}
          </div>
          <p className="ov-share-caption" data-testid="share-caption">
            {caption}
          </p>
          <button type="button" className="ov-share-copy" onClick={() => void copy()}>
            {copied ? <Check size={12} /> : <Copy size={12} />}
            {copied
              ? pick(data.locale, "已复制配文，去发一条吧", "Caption Copied")
              : pick(data.locale, "一键复制配文", "Copy Caption")}
          </button>
        </section>
      </div>
    </div>
  );
  return typeof document !== "undefined" ? createPortal(dialog, document.body) : dialog;
}
