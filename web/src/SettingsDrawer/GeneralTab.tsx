// The general tab: language, rollover hour, start at login, the subtask rule, the global
// shortcuts and backup, export and import.
import { useState } from "react";
import { ChevronDown } from "lucide-react";
import { getStrings } from "../i18n/strings";
import { errorText } from "../lib/errorText";
import { formatShortcut, shortcutRefusal, useShortcutStatus } from "../shortcuts";
import { APP_VERSION, type TabContext } from "./DrawerFrame";
import { SettingRow, Switch } from "./controls";
import { SHORTCUT_SLOTS, storedShortcuts, useShortcutRecorder } from "./useShortcutRecorder";
import { pick } from "../lib/localeText";

const HOURS = [0, 1, 2, 3, 4, 5, 6];

export function GeneralTab({ props, api, save, notice, setNotice }: TabContext) {
  const { settings, locale, backupStatus } = props;
  const t = getStrings(locale).settings;
  const [backupOpen, setBackupOpen] = useState(false);
  const [fileError, setFileError] = useState("");
  const shortcuts = useShortcutRecorder(api, settings, props.onSaveSettings, {
    updated: t.shortcutUpdated,
    resetOk: t.shortcutResetOk,
  });
  const stored = storedShortcuts(settings);
  const registration = useShortcutStatus(api);
  const language = settings.language || "auto";
  const status = t.sqliteStatus(backupStatus.dbOk, backupStatus.backupCount);

  // A failed export or import takes the place of an earlier notice, so it never reads as the
  // earlier success; a later success takes the place of the failure.
  const showFileNotice = (text: string) => {
    setFileError("");
    setNotice(text);
  };
  const showFileError = (text: string) => {
    setNotice("");
    setFileError(text);
  };
  const exportAs = (format: "md" | "json") => {
    void api
      .exportToFile(format, props.logicalToday)
      .then((path) => {
        if (path) showFileNotice(t.exportedNotice(path));
      })
      .catch((error) => showFileError(t.exportFailed(errorText(error))));
  };
  const importJson = () => {
    void api
      .importFromFile()
      .then(async (count) => {
        if (count > 0) {
          showFileNotice(t.importedNotice(count));
          await props.onImported();
        }
      })
      .catch((error) => showFileError(t.importFailed(importErrorText(errorText(error), t))));
  };

  return (
    <>
      <div className="ov-drawer-card">
        <SettingRow label={t.languageLabel}>
          <div className="ov-drawer-btn-group" role="radiogroup" aria-label={t.languageLabel}>
            {t.languageOptions.map((option) => (
              <button
                key={option.value}
                type="button"
                role="radio"
                aria-checked={language === option.value}
                className={`ov-drawer-btn${language === option.value ? " ov-drawer-btn-active" : ""}`}
                onClick={() => save("language", option.value)}
              >
                {option.label}
              </button>
            ))}
          </div>
        </SettingRow>
        <SettingRow label={t.rolloverHourLabel} hint={t.rolloverHourHint}>
          <select
            className="ov-drawer-input"
            aria-label={t.rolloverHourLabel}
            value={settings.rolloverHour}
            onChange={(event) => save("rolloverHour", Number.parseInt(event.target.value, 10))}
          >
            {HOURS.map((hour) => (
              <option key={hour} value={hour}>
                {`0${hour}:00`}
              </option>
            ))}
          </select>
        </SettingRow>
        <SettingRow label={t.autostartLabel} hint={t.autostartHint}>
          <Switch
            label={t.autostartLabel}
            checked={settings.autostartEnabled}
            onChange={(next) => save("autostartEnabled", next)}
          />
        </SettingRow>
        <SettingRow label={t.autoCompleteSubtasksLabel} hint={t.autoCompleteSubtasksHint}>
          <Switch
            label={t.autoCompleteSubtasksLabel}
            checked={settings.autoCompleteOnSubtasksDone !== false}
            onChange={(next) => save("autoCompleteOnSubtasksDone", next)}
          />
        </SettingRow>
      </div>

      <div className="ov-drawer-card">
        <div className="ov-drawer-card-head">
          <span>{t.shortcutsTitle}</span>
          <button type="button" className="ov-drawer-link" onClick={shortcuts.reset}>
            {t.resetShortcutsBtn}
          </button>
        </div>
        {SHORTCUT_SLOTS.map((slot) => {
          // A shortcut the system refused is shown as not working, with the refusal under it.
          const refusal = shortcuts.recording === slot ? null : shortcutRefusal(registration, slot);
          return (
            <div key={slot} className="ov-shortcut-slot" data-testid={`shortcut-${slot}`}>
              <SettingRow label={t.shortcutLabels[slot]}>
                {refusal !== null && <span className="ov-shortcut-inactive">{t.shortcutNotActive}</span>}
                <button
                  type="button"
                  aria-label={t.shortcutLabels[slot]}
                  aria-pressed={shortcuts.recording === slot}
                  className={`ov-shortcut-keycap${shortcuts.recording === slot ? " ov-shortcut-keycap-recording" : ""}${refusal !== null ? " ov-shortcut-keycap-refused" : ""}`}
                  onClick={() => shortcuts.toggle(slot)}
                >
                  {shortcuts.recording === slot ? t.pressShortcutPrompt : formatShortcut(stored[slot])}
                </button>
              </SettingRow>
              {refusal ? (
                <div className="ov-drawer-error ov-shortcut-refusal" role="note">
                  {refusal}
                </div>
              ) : null}
            </div>
          );
        })}
        {shortcuts.message ? (
          <div className={shortcuts.message.ok ? "ov-drawer-notice" : "ov-drawer-error"}>{shortcuts.message.text}</div>
        ) : null}
      </div>

      <div className="ov-drawer-card">
        <button
          type="button"
          className="ov-drawer-fold"
          aria-expanded={backupOpen}
          onClick={() => setBackupOpen((open) => !open)}
        >
          <span>{t.sqliteTitle}</span>
          <span className="ov-drawer-sub">
            {status}
            <ChevronDown size={12} className={backupOpen ? "ov-drawer-chevron-open" : undefined} aria-hidden="true" />
          </span>
        </button>
        {backupOpen ? (
          <div className="ov-drawer-fold-body">
            {backupStatus.lastBackupAt ? (
              <div className="ov-drawer-sub">{t.lastBackup(backupStatus.lastBackupAt)}</div>
            ) : null}
            <div className="ov-drawer-btn-group">
              <button type="button" className="ov-drawer-btn" onClick={() => exportAs("md")}>
                {t.exportMdBtn}
              </button>
              <button type="button" className="ov-drawer-btn" onClick={() => exportAs("json")}>
                {t.exportJsonBtn}
              </button>
              <button type="button" className="ov-drawer-btn" onClick={importJson}>
                {t.importJsonBtn}
              </button>
            </div>
          </div>
        ) : null}
        {notice ? <div className="ov-drawer-notice">{notice}</div> : null}
        {fileError ? (
          <div className="ov-drawer-error ov-drawer-error-long" role="alert">
            {fileError}
          </div>
        ) : null}
      </div>

      <footer className="ov-drawer-footer">
        <span>{pick(locale, "青屿待办 Velloran", "Velloran")}</span>
        <span className="ov-drawer-version">v{APP_VERSION}</span>
      </footer>
    </>
  );
}

// The store refuses a file in its own words; the two refusals of the file itself are said in the
// page's language, and any other text (a failed write) is shown as it came.
const NOT_BACKUP = "无效的备份 JSON: ";
const BLANK_TASK = "导入失败：备份中存在空 ID 或空标题的任务";

function importErrorText(error: string, t: ReturnType<typeof getStrings>["settings"]): string {
  if (error.startsWith(NOT_BACKUP)) return t.importNotBackup(error.slice(NOT_BACKUP.length));
  if (error === BLANK_TASK) return t.importBlankTask;
  return error.replace(/^导入失败：/, "");
}
