// The periodic break rules: each edit saves the whole list with the one rule changed.
import { Minus, Plus, Trash2, X } from "lucide-react";
import { getStrings } from "../i18n/strings";
import { pick } from "../lib/localeText";
import type { PeriodicReminder, Settings } from "../records";
import { TimeSlotSelect } from "../TimeRangePicker";
import { CheckBox, DraftInput } from "./controls";
import {
  INTERVAL_MAX,
  INTERVAL_MIN,
  INTERVAL_STEP,
  clampInterval,
  newRule,
  nextQuietRange,
  stepInterval,
  withRule,
} from "./settingsEdits";

export interface PeriodicRulesEditorProps {
  settings: Settings;
  locale: string;
  latest: () => Settings;
  saveRecord: (record: Settings) => void;
}

export function PeriodicRulesEditor({ settings, locale, latest, saveRecord }: PeriodicRulesEditorProps) {
  const t = getStrings(locale).settings;
  const saveRules = (rules: PeriodicReminder[]) => saveRecord({ ...latest(), periodicReminders: rules });
  const edit = (id: string, change: (rule: PeriodicReminder) => PeriodicReminder) =>
    saveRules(withRule(latest(), id, change));
  const rules = settings.periodicReminders;

  return (
    <div className="ov-drawer-card">
      <div className="ov-drawer-card-head">
        <span>{t.periodicSectionTitle}</span>
        <button
          type="button"
          className="ov-drawer-link"
          onClick={() => saveRules([...latest().periodicReminders, newRule(t.defaultRuleTitle, Date.now())])}
        >
          <Plus size={11} aria-hidden="true" /> {t.addRuleBtn}
        </button>
      </div>
      {rules.length === 0 ? <div className="ov-drawer-sub">{t.noRulesHint}</div> : null}
      {rules.map((rule) => (
        <div key={rule.id} className="ov-rule" data-rule-id={rule.id}>
          <div className="ov-rule-head">
            <CheckBox
              label={rule.title}
              checked={rule.enabled}
              onChange={(enabled) => edit(rule.id, (r) => ({ ...r, enabled }))}
            />
            <DraftInput
              className="ov-drawer-input ov-rule-title"
              aria-label={pick(locale, "规则标题", "Rule title")}
              value={rule.title}
              onCommit={(draft) => {
                edit(rule.id, (r) => ({ ...r, title: draft }));
                return draft.trim() || undefined;
              }}
            />
            <button
              type="button"
              className="ov-icon-btn ov-hover-rose"
              title={t.deleteRuleTitle}
              aria-label={t.deleteRuleTitle}
              onClick={() => saveRules(latest().periodicReminders.filter((r) => r.id !== rule.id))}
            >
              <Trash2 size={12} />
            </button>
          </div>
          <div className="ov-rule-line">
            <span>{t.everyPrefix}</span>
            <button
              type="button"
              className="ov-icon-btn"
              aria-label="-5"
              onClick={() => edit(rule.id, (r) => ({ ...r, intervalMin: stepInterval(r.intervalMin, -1) }))}
            >
              <Minus size={11} />
            </button>
            <DraftInput
              type="number"
              className="ov-drawer-input ov-rule-interval tabular-nums"
              aria-label={pick(locale, "间隔分钟", "Interval minutes")}
              min={INTERVAL_MIN}
              max={INTERVAL_MAX}
              step={INTERVAL_STEP}
              value={String(rule.intervalMin)}
              onCommit={(draft) => {
                const minutes = clampInterval(draft);
                edit(rule.id, (r) => ({ ...r, intervalMin: minutes }));
                return String(minutes);
              }}
            />
            <button
              type="button"
              className="ov-icon-btn"
              aria-label="+5"
              onClick={() => edit(rule.id, (r) => ({ ...r, intervalMin: stepInterval(r.intervalMin, 1) }))}
            >
              <Plus size={11} />
            </button>
            <span>{t.minSuffix}</span>
          </div>
          <div className="ov-rule-line">
            <TimeSlotSelect
              ariaLabel="Start time"
              value={rule.startTime}
              onChange={(startTime) => edit(rule.id, (r) => ({ ...r, startTime }))}
            />
            <span aria-hidden="true">→</span>
            <TimeSlotSelect
              ariaLabel="End time"
              value={rule.endTime}
              onChange={(endTime) => edit(rule.id, (r) => ({ ...r, endTime }))}
            />
            <div
              className="ov-rule-weekdays"
              role="presentation"
              onClick={() => edit(rule.id, (r) => ({ ...r, weekdaysOnly: !r.weekdaysOnly }))}
            >
              <CheckBox
                label={t.weekdaysLabel}
                checked={rule.weekdaysOnly}
                onChange={() => edit(rule.id, (r) => ({ ...r, weekdaysOnly: !r.weekdaysOnly }))}
              />
              <span>{t.weekdaysLabel}</span>
            </div>
          </div>
          <div className="ov-rule-quiet">
            <div className="ov-rule-line">
              <span className="ov-drawer-sub">
                {pick(locale, "免打扰时段（如午休不提醒）", "Quiet hours (skip breaks)")}
              </span>
              <button
                type="button"
                className="ov-drawer-link"
                onClick={() => edit(rule.id, (r) => ({ ...r, quietRanges: [...r.quietRanges, nextQuietRange(r)] }))}
              >
                {pick(locale, "添加时段", "Add quiet")}
              </button>
            </div>
            {rule.quietRanges.map((range, index) => {
              const setRange = (patch: Partial<typeof range>) =>
                edit(rule.id, (r) => ({
                  ...r,
                  quietRanges: r.quietRanges.map((q, i) => (i === index ? { ...q, ...patch } : q)),
                }));
              return (
                <div key={index} className="ov-rule-line">
                  <TimeSlotSelect
                    ariaLabel="Quiet start time"
                    value={range.startTime}
                    onChange={(startTime) => setRange({ startTime })}
                  />
                  <span aria-hidden="true">→</span>
                  <TimeSlotSelect
                    ariaLabel="Quiet end time"
                    value={range.endTime}
                    onChange={(endTime) => setRange({ endTime })}
                  />
                  <button
                    type="button"
                    className="ov-icon-btn ov-hover-rose"
                    title={pick(locale, "删除免打扰时段", "Remove quiet range")}
                    aria-label={pick(locale, "删除免打扰时段", "Remove quiet range")}
                    onClick={() =>
                      edit(rule.id, (r) => ({ ...r, quietRanges: r.quietRanges.filter((_, i) => i !== index) }))
                    }
                  >
                    <X size={11} />
                  </button>
                </div>
              );
            })}
          </div>
        </div>
      ))}
    </div>
  );
}
