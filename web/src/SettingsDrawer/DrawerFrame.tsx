// The drawer's frame: the header, the four tabs, the shared notice and the previews, and the
// save rule every tab uses: a complete record handed to the root at once, not awaited.
import { useCallback, useRef, useState, type ReactNode } from "react";
import { ArrowLeft, BookOpen } from "lucide-react";
import type { DbStatus, Settings } from "../records";
import { BackendApi, type BackendApiClient } from "../lib/backendApi";
import { getStrings } from "../i18n/strings";
import { pick } from "../lib/localeText";
import { useDrawerPreviews, type DrawerPreviews } from "./useDrawerPreviews";
import "./SettingsDrawer.css";

export const APP_VERSION = "0.1.7";

export type DrawerTab = "appearance" | "capsule" | "ai" | "general";
const TABS: readonly DrawerTab[] = ["appearance", "capsule", "ai", "general"];

export interface SettingsDrawerProps {
  settings: Settings;
  backupStatus: Pick<DbStatus, "dbOk" | "backupCount" | "lastBackupAt">;
  logicalToday: string;
  locale: string;
  onSaveSettings: (settings: Settings) => Promise<unknown>;
  onClose: () => void;
  onImported: () => unknown;
  onPreviewPeriodic: () => unknown;
  onPreviewTaskAlert: () => unknown;
  onSimulateAiActivity?: () => unknown;
  onOpenQuickGuide?: () => void;
  /** The command client; the tests hand in their own. */
  api?: BackendApiClient;
}

/** What every tab is given by the frame. */
export interface TabContext {
  props: SettingsDrawerProps;
  api: BackendApiClient;
  /** Saves the record with one key replaced; not awaited, a failure shows nothing. */
  save: <K extends keyof Settings>(key: K, value: Settings[K]) => void;
  /** Saves a whole new record; not awaited. */
  saveRecord: (record: Settings) => void;
  /** The latest record, for changes built after an await. */
  latest: () => Settings;
  notice: string;
  setNotice: (text: string) => void;
  previews: DrawerPreviews;
}

export type TabRenderers = Partial<Record<DrawerTab, (context: TabContext) => ReactNode>>;

const ignore = () => {};

export function SettingsDrawerFrame(props: SettingsDrawerProps & { tabs: TabRenderers }) {
  const { settings, locale, backupStatus, onClose, onOpenQuickGuide } = props;
  const api = props.api ?? BackendApi;
  const t = getStrings(locale).settings;
  const [tab, setTab] = useState<DrawerTab>("appearance");
  const [notice, setNotice] = useState("");
  const latestRecord = useRef(settings);
  latestRecord.current = settings;
  const saveRef = useRef(props.onSaveSettings);
  saveRef.current = props.onSaveSettings;
  const previews = useDrawerPreviews(api, settings, locale, props.onPreviewPeriodic, props.onPreviewTaskAlert);

  const saveRecord = useCallback((record: Settings) => {
    latestRecord.current = record;
    try {
      void Promise.resolve(saveRef.current(record)).catch(ignore);
    } catch {
      // A failed save shows nothing here; the next snapshot brings the stored value back.
    }
  }, []);
  const save = useCallback(
    <K extends keyof Settings>(key: K, value: Settings[K]) => saveRecord({ ...latestRecord.current, [key]: value }),
    [saveRecord],
  );

  const context: TabContext = {
    props,
    api,
    save,
    saveRecord,
    latest: () => latestRecord.current,
    notice,
    setNotice,
    previews,
  };
  const body = props.tabs[tab];

  return (
    <section className="ov-drawer" aria-label={t.title}>
      <header className="ov-drawer-header">
        <div className="ov-drawer-head-row">
          <button type="button" className="ov-icon-btn" title={t.backTitle} aria-label={t.backTitle} onClick={onClose}>
            <ArrowLeft size={14} />
          </button>
          <h2 className="ov-drawer-title">{t.title}</h2>
          <span className="ov-drawer-version">v{APP_VERSION}</span>
          {onOpenQuickGuide ? (
            <button
              type="button"
              className="ov-drawer-guide"
              onClick={() => {
                onClose();
                onOpenQuickGuide();
              }}
            >
              <BookOpen size={12} aria-hidden="true" />
              {pick(locale, "30 秒速查卡", "Quick Guide")}
            </button>
          ) : null}
          <span className={`ov-drawer-db ${backupStatus.dbOk ? "ov-text-emerald" : "ov-text-rose"}`}>
            {backupStatus.dbOk ? t.dbOk : t.dbErr}
          </span>
        </div>
        <div className="ov-drawer-tabs" role="tablist">
          {TABS.map((id) => (
            <button
              key={id}
              type="button"
              role="tab"
              aria-selected={tab === id}
              className={`ov-drawer-tab${tab === id ? " ov-drawer-tab-active" : ""}`}
              onClick={() => setTab(id)}
            >
              {t.tabs[id]}
            </button>
          ))}
        </div>
      </header>
      <div key={tab} className="ov-drawer-body ov-scroll ov-surface-enter" role="tabpanel">
        {body ? body(context) : null}
      </div>
    </section>
  );
}
