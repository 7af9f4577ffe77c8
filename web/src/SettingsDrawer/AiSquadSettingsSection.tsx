// The AI squad's display switches and the coding-agent tools found on this machine.
import { useEffect, useRef, useState, type ReactNode } from "react";
import { ChevronDown } from "lucide-react";
import { saveAppearancePrefs, type AppearancePrefs } from "../appearance";
import { detectLocalAiTools, upsertAiSquadEvent } from "../CapsuleView/aiSquad";
import { pick } from "../lib/localeText";
import type { AiIntegrationStatus } from "../records";
import { Switch } from "./controls";
import { useAppearancePrefs } from "./useAppearancePrefs";

type SquadKey = keyof AppearancePrefs & `aiSquad${string}`;

const RULE_GROUPS: { zh: string; en: string; rules: [SquadKey, string, string, string, string][] }[] = [
  {
    zh: "展示与联动维度",
    en: "Display & Sync",
    rules: [
      [
        "aiSquadCapsuleHud",
        "胶囊聚合状态灯与编队入口",
        "Capsule Compact AI Badge",
        "在 240/280/340px 胶囊内固定宽度展示焦点与最多 3 颗来源色点",
        "Fixed-width focus pill + max 3 tool dots across 240/280/340px tiers",
      ],
      [
        "aiSquadGroupByRepo",
        "按仓库 / 项目自动折叠编队",
        "Group Sessions by Repo",
        "同仓库多个并发 Agent 自动归组折叠，减少编队列表条目",
        "Collapse concurrent agents working on the same repository",
      ],
      [
        "aiSquadPetSync",
        "桌面萌宠统一情绪仲裁",
        "Companion Pet Mood Sync",
        "AI 等待审批或报错时萌宠切提醒态，平稳运行时安静陪跑",
        "Sync pet reminder/focus/celebrate moods with AI squad priority",
      ],
    ],
  },
  {
    zh: "防打扰与静默过滤维度",
    en: "Anti-Disturbance & Filtering",
    rules: [
      [
        "aiSquadQuietFilter",
        "短对话静默过滤（8 秒延迟显形）",
        "Quiet Short-Chat Filter (8s)",
        "8 秒内结束的短问答在观察期静默丢弃，仅长任务或待审批才显形",
        "Silently drop quick Q&As under 8s unless approval or error occurs",
      ],
      [
        "aiSquadForegroundSuppress",
        "前台终端 / IDE 自动静默",
        "Foreground Window Suppression",
        "正盯着目标终端或 IDE 窗口时暂停胶囊抢占与萌宠气泡提醒",
        "Suppress alerts while the agent terminal/IDE is already focused",
      ],
      [
        "aiSquadLongTaskCelebrate",
        "仅长任务完工轻庆祝（≥15 秒）",
        "Celebrate Long Tasks Only (≥15s)",
        "避免短平快后台任务频繁触发完工播报与庆祝动画",
        "Avoid celebration noise for quick background completions",
      ],
    ],
  },
];

export function AiSquadSettingsSection({
  locale,
  apiEnabled,
  extraSwitches,
}: {
  locale: string;
  apiEnabled: boolean;
  extraSwitches: ReactNode;
}) {
  const { prefs } = useAppearancePrefs();
  const [tools, setTools] = useState<AiIntegrationStatus[]>([]);
  const [scanning, setScanning] = useState(false);
  const [showOthers, setShowOthers] = useState(false);
  const [rulesOpen, setRulesOpen] = useState(false);
  const [pulse, setPulse] = useState("");
  const pulseTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const active = apiEnabled && prefs.aiSquadEnabled;
  const p = (zh: string, en: string) => pick(locale, zh, en);

  const scan = () => {
    setScanning(true);
    void detectLocalAiTools()
      .catch(() => [])
      .then((found) => setTools(found))
      .finally(() => setScanning(false));
  };
  useEffect(scan, []);
  useEffect(
    () => () => {
      if (pulseTimer.current !== null) clearTimeout(pulseTimer.current);
    },
    [],
  );

  const sendPulse = (tool: AiIntegrationStatus) => {
    void upsertAiSquadEvent({
      sessionId: `pulse-${tool.id}`,
      tool: tool.tool,
      repo: "Orvane",
      stage: p(`${tool.name} 连接测试脉冲`, `${tool.name} test pulse`),
      status: "needs_approval",
      prompt: p("测试脉冲：点击胶囊或主面板验证联动", "Test pulse: verify capsule sync"),
      toolCalls: 3,
    })
      .then(() => {
        setPulse(p(`已向胶囊发送 ${tool.name} 测试脉冲`, `Sent test pulse for ${tool.name}`));
        if (pulseTimer.current !== null) clearTimeout(pulseTimer.current);
        pulseTimer.current = setTimeout(() => setPulse(""), 2600);
      })
      .catch(() => {});
  };

  const installed = tools.filter((tool) => tool.installed);
  const others = tools.filter((tool) => !tool.installed);

  return (
    <div className="ov-drawer-card">
      <div className="ov-drawer-card-head">
        <span>
          {p("AI 小队多 Agent 实时监工", "AI Squad Multi-Agent HUD")}
          <div className="ov-drawer-sub">
            {p(
              "按功能维度精细控制胶囊联动、萌宠情绪与防打扰策略",
              "Granular feature switches for capsule HUD, pet sync & anti-noise",
            )}
          </div>
        </span>
        <Switch
          small
          label={p("AI 小队实时监工", "AI Squad HUD")}
          checked={prefs.aiSquadEnabled}
          disabled={!apiEnabled}
          onChange={(next) => saveAppearancePrefs({ aiSquadEnabled: next })}
        />
      </div>
      <div className="ov-drawer-box">
        <div className="ov-drawer-row">
          <span>
            {p("本机已配置 AI 自动探测", "Detected Local AI Tools")}
            <div className="ov-drawer-sub">
              {p(
                "仅检测 PATH 与配置文件路径，不读取任何 API Key",
                "Checks PATH & config paths only; never reads API keys",
              )}
            </div>
          </span>
          <button type="button" className="ov-drawer-btn" disabled={scanning} onClick={scan}>
            {scanning ? p("扫描中…", "Scanning…") : p("重新扫描", "Rescan")}
          </button>
        </div>
        {installed.length === 0 ? (
          <div className="ov-drawer-sub">
            {p("暂未检测到本机已安装的 CLI / IDE AI 工具", "No local AI CLI/IDE tools detected")}
          </div>
        ) : null}
        {installed.map((tool) => (
          <div key={tool.id} className="ov-ai-tool">
            <span className={`ov-tool-dot${tool.connected ? " ov-tool-dot-on" : ""}`} />
            <span className="ov-ai-tool-name">{tool.name}</span>
            <span className="ov-drawer-sub">
              {tool.connected
                ? p(`已接入 · ${tool.integrationMode}`, `Connected · ${tool.integrationMode}`)
                : p("已安装 · 待接入", "Installed")}
            </span>
            <code className="ov-ai-path">{tool.configPath}</code>
            {tool.connected && active ? (
              <button type="button" className="ov-drawer-btn" onClick={() => sendPulse(tool)}>
                {p("测试脉冲", "Pulse")}
              </button>
            ) : null}
          </div>
        ))}
        {pulse ? <div className="ov-drawer-notice">{pulse}</div> : null}
        {others.length > 0 ? (
          <button type="button" className="ov-drawer-link" onClick={() => setShowOthers((open) => !open)}>
            {showOthers
              ? p(`收起未安装工具 (${others.length})`, `Hide uninstalled (${others.length})`)
              : p(`查看支持但未安装的工具 (${others.length})`, `Show other supported tools (${others.length})`)}
          </button>
        ) : null}
        {showOthers
          ? others.map((tool) => (
              <div key={tool.id} className="ov-ai-tool ov-ai-tool-dim">
                <span className="ov-ai-tool-name">{tool.name}</span>
                <span className="ov-drawer-sub">{p("未安装", "Not installed")}</span>
              </div>
            ))
          : null}
      </div>
      <button
        type="button"
        className="ov-drawer-fold"
        aria-expanded={rulesOpen}
        onClick={() => setRulesOpen((o) => !o)}
      >
        <span>{p("展示与防打扰细项", "Display & Anti-Noise Rules")}</span>
        <span className="ov-drawer-sub">
          {p("6 项策略", "6 rules")}
          <ChevronDown size={12} className={rulesOpen ? "ov-drawer-chevron-open" : undefined} aria-hidden="true" />
        </span>
      </button>
      {rulesOpen ? (
        <div className="ov-drawer-fold-body">
          {extraSwitches}
          {RULE_GROUPS.map((group) => (
            <div key={group.en} className="ov-ai-group">
              <div className="ov-drawer-sub">{p(group.zh, group.en)}</div>
              {group.rules.map(([key, zh, en, descZh, descEn]) => (
                <div key={key} className="ov-drawer-row">
                  <span>
                    {p(zh, en)}
                    <div className="ov-drawer-sub">{p(descZh, descEn)}</div>
                  </span>
                  <Switch
                    small
                    label={p(zh, en)}
                    checked={prefs[key] as boolean}
                    disabled={!active}
                    onChange={(next) => saveAppearancePrefs({ [key]: next })}
                  />
                </div>
              ))}
            </div>
          ))}
        </div>
      ) : null}
    </div>
  );
}
