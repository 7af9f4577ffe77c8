// Theme and font choices of the look tab.
import { useEffect, useState } from "react";
import { Check, RefreshCw } from "lucide-react";
import {
  darkThemes,
  detectInstalledFonts,
  fontPresets,
  fontStacks,
  lightThemes,
  listLocalFonts,
  saveAppearancePrefs,
  type ThemeOption,
} from "../appearance";
import { pick } from "../lib/localeText";
import { useAppearancePrefs } from "./useAppearancePrefs";

const PRESET_CAPTIONS: Record<string, [string, string]> = {
  apple: ["系统原生", "Native"],
  modern: ["现代几何", "Modern"],
  humanist: ["温润人文", "Humanist"],
  serif: ["沉静衬线", "Serif"],
  mono: ["极客等宽", "Mono"],
};

const MODES: readonly { mode: string; zh: string; en: string }[] = [
  { mode: "system", zh: "跟随系统", en: "System" },
  { mode: "light", zh: "浅色", en: "Light" },
  { mode: "dark", zh: "深色", en: "Dark" },
];

function ThemeGrid({
  themes,
  selected,
  locale,
  onPick,
}: {
  themes: readonly ThemeOption[];
  selected: string | null;
  locale: string;
  onPick: (id: string) => void;
}) {
  return (
    <div className="ov-theme-grid">
      {themes.map((theme) => {
        const name = pick(locale, theme.nameZh, theme.nameEn);
        const chosen = theme.id === selected;
        return (
          <button
            key={theme.id}
            type="button"
            className={`ov-theme-swatch${chosen ? " ov-theme-swatch-on" : ""}`}
            title={`${name} · ${pick(locale, theme.descZh, theme.descEn)}`}
            aria-pressed={chosen}
            data-theme-id={theme.id}
            onClick={() => onPick(theme.id)}
          >
            <span
              className="ov-theme-circle"
              style={{
                background: `linear-gradient(135deg, ${theme.bg} 54%, ${theme.accent} 54%)`,
                boxShadow: chosen ? `0 0 0 2px ${theme.accent}` : undefined,
              }}
            >
              <span className="ov-theme-dot" style={{ background: theme.card }} />
              {chosen ? (
                <span className="ov-theme-badge" style={{ background: theme.accent }}>
                  <Check size={8} strokeWidth={3} aria-hidden="true" />
                </span>
              ) : null}
            </span>
            <span className={`ov-theme-caption${chosen ? " ov-text-accent" : ""}`}>{name}</span>
          </button>
        );
      })}
    </div>
  );
}

export function AppearanceSettingsSection({ locale }: { locale: string }) {
  const { prefs, isDark } = useAppearancePrefs();
  const [fonts, setFonts] = useState<string[]>([]);
  const [scanning, setScanning] = useState(false);
  useEffect(() => setFonts(detectInstalledFonts()), []);

  const rescan = () => {
    if (scanning) return;
    setScanning(true);
    void listLocalFonts()
      .then((found) => {
        if (found.length > 0) setFonts(found);
      })
      .catch(() => {})
      .finally(() => setScanning(false));
  };

  const custom = prefs.fontPreset === "custom" ? prefs.customSystemFont : "";
  const sampleFont = custom ? `'${custom.replace(/'/g, "")}', sans-serif` : fontStacks(prefs).sans;

  return (
    <div className="ov-drawer-card">
      <div className="ov-drawer-card-head">
        <span>{pick(locale, "主题配色", "Theme")}</span>
        <div className="ov-drawer-segment" role="radiogroup">
          {MODES.map(({ mode, zh, en }) => (
            <button
              key={mode}
              type="button"
              role="radio"
              aria-checked={prefs.mode === mode}
              className={`ov-drawer-segment-btn${prefs.mode === mode ? " ov-drawer-segment-on" : ""}`}
              onClick={() => saveAppearancePrefs({ mode })}
            >
              {pick(locale, zh, en)}
            </button>
          ))}
        </div>
      </div>
      <span className="ov-drawer-sub">{pick(locale, "亮色主题", "Light")}</span>
      <ThemeGrid
        themes={lightThemes}
        locale={locale}
        selected={isDark ? null : prefs.preferredLight}
        onPick={(id) => saveAppearancePrefs({ preferredLight: id, mode: "light" })}
      />
      <span className="ov-drawer-sub">{pick(locale, "暗色主题", "Dark")}</span>
      <ThemeGrid
        themes={darkThemes}
        locale={locale}
        selected={isDark ? prefs.preferredDark : null}
        onPick={(id) => saveAppearancePrefs({ preferredDark: id, mode: "dark" })}
      />

      <div className="ov-drawer-card-head">
        <span>{pick(locale, "全局字体", "Typography")}</span>
        <span className="ov-font-sample" style={{ fontFamily: sampleFont }}>
          {pick(locale, "Aa 专注当下 18:30", "Aa Stay Focused 18:30")}
        </span>
      </div>
      <div className="ov-font-presets">
        {fontPresets.map((preset) => {
          const [zh, en] = PRESET_CAPTIONS[preset.id] ?? [preset.nameZh, preset.nameEn];
          const chosen = prefs.fontPreset === preset.id;
          return (
            <button
              key={preset.id}
              type="button"
              aria-pressed={chosen}
              className={`ov-font-preset${chosen ? " ov-drawer-btn-active" : ""}`}
              title={`${pick(locale, preset.nameZh, preset.nameEn)} — ${pick(locale, preset.descZh, preset.descEn)}`}
              onClick={() => saveAppearancePrefs({ fontPreset: preset.id })}
            >
              <span className="ov-font-preset-aa" style={{ fontFamily: preset.stack }}>
                Aa
              </span>
              <span>{pick(locale, zh, en)}</span>
            </button>
          );
        })}
      </div>
      <div className="ov-drawer-row">
        <span className="ov-drawer-row-label">{pick(locale, "本机字体", "System")}</span>
        <div className="ov-font-pick">
          <select
            className="ov-drawer-input"
            aria-label={pick(locale, "本机字体", "System")}
            value={custom}
            onChange={(event) => {
              const family = event.target.value;
              saveAppearancePrefs(
                family
                  ? { fontPreset: "custom", customSystemFont: family }
                  : { fontPreset: "apple", customSystemFont: "" },
              );
            }}
          >
            <option value="">
              {pick(locale, `使用上方预设（${fonts.length} 款）`, `Use preset above (${fonts.length})`)}
            </option>
            {custom && !fonts.includes(custom) ? <option value={custom}>{custom}</option> : null}
            {fonts.map((family) => (
              <option key={family} value={family} style={{ fontFamily: `'${family}'` }}>
                {family}
              </option>
            ))}
          </select>
          <button
            type="button"
            className="ov-icon-btn"
            title={pick(locale, "重新扫描本机字体", "Rescan system fonts")}
            aria-label={pick(locale, "重新扫描本机字体", "Rescan system fonts")}
            onClick={rescan}
          >
            <RefreshCw size={12} className={scanning ? "ov-drawer-spin" : undefined} />
          </button>
        </div>
      </div>
    </div>
  );
}
