// The AI tab: the local API switch and state, the AI squad, and the token and snippets for
// agents. Tokens are made only by the native side; the drawer shows and copies them.
import { useEffect, useRef, useState } from "react";
import { Check, ChevronDown, Copy, Eye, EyeOff, RefreshCw } from "lucide-react";
import { saveAppearancePrefs } from "../appearance";
import { getStrings } from "../i18n/strings";
import { errorText } from "../lib/errorText";
import { pick } from "../lib/localeText";
import { AiSquadSettingsSection } from "./AiSquadSettingsSection";
import type { TabContext } from "./DrawerFrame";
import { SettingRow, Switch } from "./controls";
import { useAiIntegrationInfo, type AiMessage } from "./useAiIntegrationInfo";
import { useAppearancePrefs } from "./useAppearancePrefs";
import { writeClipboard } from "../lib/clipboard";

type CopyKey = "token" | "mcp" | "cli" | "curl";
const MASK = "••••••••••••••••";

export function AiTab({ props, api, save }: TabContext) {
  const { settings, locale } = props;
  const t = getStrings(locale).settings;
  const p = (zh: string, en: string) => pick(locale, zh, en);
  const [message, setMessage] = useState<AiMessage | null>(null);
  const { info, setInfo } = useAiIntegrationInfo(
    () => api.getAiIntegrationInfo(),
    true,
    `${settings.aiApiEnabled}|${settings.aiApiPort}|${settings.aiApiToken}`,
    t.aiLoadError,
    setMessage,
  );
  const { prefs } = useAppearancePrefs();
  const [tokenShown, setTokenShown] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [regenerating, setRegenerating] = useState(false);
  const [copied, setCopied] = useState<CopyKey | null>(null);
  const [devOpen, setDevOpen] = useState(false);
  const copyTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(
    () => () => {
      if (copyTimer.current !== null) clearTimeout(copyTimer.current);
    },
    [],
  );

  const enabled = info?.enabled ?? settings.aiApiEnabled;
  const host = info?.host ?? "127.0.0.1";
  const port = info?.port ?? settings.aiApiPort;
  const token = info?.token ?? settings.aiApiToken;
  const pill = info?.running ? t.aiStatusRunning(host, port) : enabled ? t.aiStatusStopped : t.aiStatusDisabled;
  const startError = info && info.enabled && !info.running && info.startError ? t.aiStartError(info.startError) : null;

  const copy = async (key: CopyKey, text: string, label: string) => {
    if (!text) return;
    if (!(await writeClipboard(text))) {
      setMessage({ ok: false, text: t.aiCopyError });
      return;
    }
    setCopied(key);
    setMessage({ ok: true, text: t.aiCopiedNotice(label) });
    if (copyTimer.current !== null) clearTimeout(copyTimer.current);
    copyTimer.current = setTimeout(() => setCopied((current) => (current === key ? null : current)), 1800);
  };

  const regenerate = async () => {
    if (regenerating) return;
    setRegenerating(true);
    try {
      const next = await api.regenerateAiApiToken();
      setInfo(next);
      setConfirming(false);
      setMessage({ ok: true, text: t.aiTokenRegeneratedNotice });
      void Promise.resolve(props.onImported()).catch(() => {});
    } catch (error) {
      setMessage({ ok: false, text: errorText(error) || t.aiRegenError });
    } finally {
      setRegenerating(false);
    }
  };

  const snippets: [CopyKey, string, string, string][] = [
    ["mcp", t.aiCopyMcpBtn, info?.mcpConfigJson ?? "", "MCP JSON"],
    ["cli", t.aiCopyCliBtn, info?.cliExample ?? "", "CLI"],
    ["curl", t.aiCopyCurlBtn, info?.curlExample ?? "", "curl"],
  ];

  return (
    <>
      <div className="ov-drawer-card">
        <div className="ov-drawer-card-head">
          <span>{t.aiTitle}</span>
          <span className={`ov-drawer-pill ${info?.running ? "ov-drawer-pill-on" : "ov-drawer-pill-off"}`}>{pill}</span>
        </div>
        <SettingRow label={t.aiEnableLabel} hint={t.aiEnableHint}>
          <Switch
            label={t.aiEnableLabel}
            checked={settings.aiApiEnabled}
            onChange={(next) => save("aiApiEnabled", next)}
          />
        </SettingRow>
        {startError ? (
          <div className="ov-drawer-error ov-drawer-error-long" role="alert">
            {startError}
          </div>
        ) : null}
      </div>

      <AiSquadSettingsSection
        locale={locale}
        apiEnabled={settings.aiApiEnabled}
        extraSwitches={
          <>
            <SettingRow
              label={p("操作轻感知提示", "Ambient AI Awareness")}
              hint={p(
                "AI 新增或修改任务时以微光条和卡片涟漪轻提示，不抢焦点",
                "Subtle top ribbon & card ripple when AI updates tasks",
              )}
            >
              <Switch
                small
                label={p("操作轻感知提示", "Ambient AI Awareness")}
                checked={prefs.aiAmbientFeedback}
                onChange={(next) => saveAppearancePrefs({ aiAmbientFeedback: next })}
              />
            </SettingRow>
            <SettingRow
              label={p("显示等待状态标签", "Show Waiting States")}
              hint={p(
                "为手动任务显示并行/等待状态切换（AI 任务默认自动显示）",
                "Show parallel/waiting state controls on manual tasks",
              )}
            >
              <Switch
                small
                label={p("显示等待状态标签", "Show Waiting States")}
                checked={prefs.showFocusStateBadges}
                onChange={(next) => saveAppearancePrefs({ showFocusStateBadges: next })}
              />
            </SettingRow>
          </>
        }
      />

      <div className="ov-drawer-card">
        <button type="button" className="ov-drawer-fold" aria-expanded={devOpen} onClick={() => setDevOpen((o) => !o)}>
          <span>{p("开发者接入与凭证", "Developer Access & Token")}</span>
          <span className="ov-drawer-sub">
            Token · MCP · CLI
            <ChevronDown size={12} className={devOpen ? "ov-drawer-chevron-open" : undefined} aria-hidden="true" />
          </span>
        </button>
        {devOpen ? (
          <div className="ov-drawer-fold-body">
            <div className="ov-drawer-row">
              <span className="ov-drawer-row-label">Token</span>
              <code className="ov-ai-token" data-testid="ai-token">
                {tokenShown ? token : MASK}
              </code>
              <span className="ov-drawer-btn-group">
                <button
                  type="button"
                  className="ov-icon-btn"
                  title={tokenShown ? t.aiTokenHideTitle : t.aiTokenShowTitle}
                  aria-label={tokenShown ? t.aiTokenHideTitle : t.aiTokenShowTitle}
                  onClick={() => setTokenShown((shown) => !shown)}
                >
                  {tokenShown ? <EyeOff size={12} /> : <Eye size={12} />}
                </button>
                <button
                  type="button"
                  className="ov-icon-btn"
                  title={t.aiTokenCopyTitle}
                  aria-label={t.aiTokenCopyTitle}
                  onClick={() => void copy("token", token, t.aiTokenLabel)}
                >
                  {copied === "token" ? <Check size={12} /> : <Copy size={12} />}
                </button>
                <button
                  type="button"
                  className="ov-icon-btn"
                  title={t.aiTokenRegenerateTitle}
                  aria-label={t.aiTokenRegenerateTitle}
                  onClick={() => setConfirming((open) => !open)}
                >
                  <RefreshCw size={12} className={regenerating ? "ov-drawer-spin" : undefined} />
                </button>
              </span>
            </div>
            {confirming ? (
              <div className="ov-drawer-row">
                <span className="ov-drawer-error">{t.aiTokenRegenConfirmText}</span>
                <span className="ov-drawer-btn-group">
                  <button
                    type="button"
                    className="ov-drawer-btn ov-drawer-btn-active"
                    disabled={regenerating}
                    onClick={() => void regenerate()}
                  >
                    {t.aiTokenConfirmBtn}
                  </button>
                  <button
                    type="button"
                    className="ov-drawer-btn"
                    disabled={regenerating}
                    onClick={() => setConfirming(false)}
                  >
                    {t.aiTokenCancelBtn}
                  </button>
                </span>
              </div>
            ) : null}
            <div className="ov-drawer-btn-group">
              {snippets.map(([key, label, text, what]) => (
                <button
                  key={key}
                  type="button"
                  className={`ov-drawer-btn${key === "curl" ? " ov-drawer-btn-active" : ""}`}
                  disabled={!text}
                  onClick={() => void copy(key, text, what)}
                >
                  {copied === key ? (
                    <>
                      <Check size={11} aria-hidden="true" />
                      {t.aiCopiedLabel}
                    </>
                  ) : (
                    label
                  )}
                </button>
              ))}
            </div>
            {props.onSimulateAiActivity ? (
              <button
                type="button"
                className="ov-drawer-btn"
                onClick={() => {
                  void Promise.resolve(props.onSimulateAiActivity?.()).catch(() => {});
                  props.onClose();
                }}
              >
                {p("模拟 AI 协作感知", "Simulate AI Sync")}
              </button>
            ) : null}
          </div>
        ) : null}
        {message ? <div className={message.ok ? "ov-drawer-notice" : "ov-drawer-error"}>{message.text}</div> : null}
      </div>
    </>
  );
}
