// The look tab: themes and fonts, the two opacities and the panel size.
import { getStrings } from "../i18n/strings";
import { pick } from "../lib/localeText";
import { settingsDefault, type Settings } from "../records";
import { AppearanceSettingsSection } from "./AppearanceSettingsSection";
import type { TabContext } from "./DrawerFrame";
import { capsuleOpacityOf } from "./settingsEdits";

const DEFAULT_PANEL_OPACITY = settingsDefault().opacity;
const DEFAULT_CAPSULE_OPACITY = settingsDefault().capsuleOpacity;

const percent = (value: number) => `${Math.round(value * 100)}%`;

function OpacitySlider({
  label,
  value,
  min,
  onChange,
}: {
  label: string;
  value: number;
  min: number;
  onChange: (value: number) => void;
}) {
  return (
    <label className="ov-drawer-row">
      <span className="ov-drawer-row-label">{label}</span>
      <span className="ov-drawer-slider">
        <input
          type="range"
          min={min}
          max={1}
          step={0.01}
          value={value}
          aria-label={label}
          onChange={(event) => onChange(Number(event.target.value))}
        />
        <span className="ov-drawer-readout tabular-nums">{percent(value)}</span>
      </span>
    </label>
  );
}

export function AppearanceTab({ props, api, save, saveRecord, latest, notice, setNotice }: TabContext) {
  const { settings, locale } = props;
  const t = getStrings(locale).settings;
  const capsuleOpacity = capsuleOpacityOf(settings);
  const changed =
    Math.abs(settings.opacity - DEFAULT_PANEL_OPACITY) > 0.005 ||
    Math.abs(capsuleOpacity - DEFAULT_CAPSULE_OPACITY) > 0.005;

  const resetSize = () => {
    void (async () => {
      try {
        const record: Settings = await api.resetPanelSize();
        await props.onSaveSettings(record);
        setNotice(t.resetSizeNotice);
      } catch {
        // A failed reset shows no notice.
      }
    })();
  };

  return (
    <>
      <AppearanceSettingsSection locale={locale} />
      <div className="ov-drawer-card">
        <div className="ov-drawer-card-head">
          <span>{pick(locale, "窗口与通透度", "Window & Opacity")}</span>
          {changed ? (
            <button
              type="button"
              className="ov-drawer-link"
              onClick={() =>
                saveRecord({ ...latest(), opacity: DEFAULT_PANEL_OPACITY, capsuleOpacity: DEFAULT_CAPSULE_OPACITY })
              }
            >
              {pick(locale, "恢复默认", "Reset")}
            </button>
          ) : null}
        </div>
        <OpacitySlider
          label={pick(locale, "主面板", "Panel")}
          min={0.35}
          value={settings.opacity}
          onChange={(value) => save("opacity", value)}
        />
        <OpacitySlider
          label={pick(locale, "时间胶囊", "Capsule")}
          min={0.2}
          value={capsuleOpacity}
          onChange={(value) => save("capsuleOpacity", value)}
        />
        <div className="ov-drawer-row" title={t.panelSizeHint}>
          <span className="ov-drawer-row-label">{t.panelSizeLabel}</span>
          <button type="button" className="ov-drawer-btn" onClick={resetSize}>
            {t.resetSizeBtn}
          </button>
        </div>
        {notice ? <div className="ov-drawer-notice">{notice}</div> : null}
      </div>
    </>
  );
}
