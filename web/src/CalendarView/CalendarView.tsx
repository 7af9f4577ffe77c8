// The calendar tab: a month of marks, a one-line add for the chosen day, and that day's record
// (before the logical day) or plan (the logical day and later).
import { useMemo, useState, type FormEvent, type KeyboardEvent } from "react";
import { Check, ChevronLeft, ChevronRight, Play, Plus, Repeat, X } from "lucide-react";
import type { Task } from "../records";
import { pick } from "../lib/localeText";
import { recurrenceDetailLabel } from "../lib/dates";
import { useImeGuard } from "../lib/useImeGuard";
import { useUnchangedTasks } from "../lib/useUnchangedTasks";
import { FocusStateIndicator, formatDuration } from "../TaskVisuals";
import {
  buildDayIndex,
  dayDots,
  EMPTY_DAY,
  monthCells,
  monthHeading,
  monthProjections,
  projectionsOfDay,
  shiftMonth,
  splitDay,
  unfinishedOfDay,
} from "./calendarIndex";
import "./CalendarView.css";

export type QuickAddKind = "start" | "due";

export interface CalendarViewProps {
  tasks: Task[];
  logicalToday: string;
  locale: string;
  onToggleComplete: (task: Task) => unknown;
  onRestoreTask?: (task: Task) => unknown;
  onToggleFocus: (id: string) => unknown;
  onQuickAddForDate: (date: string, title: string, kind: QuickAddKind) => unknown;
}

const WEEKDAYS_ZH = ["一", "二", "三", "四", "五", "六", "日"];
const WEEKDAYS_EN = ["M", "T", "W", "T", "F", "S", "S"];

export default function CalendarView(props: CalendarViewProps) {
  const { logicalToday, locale } = props;
  const tasks = useUnchangedTasks(props.tasks);
  const zh = locale === "zh-CN";
  const t = (zhText: string, enText: string) => pick(locale, zhText, enText);
  const today = useMemo(() => splitDay(logicalToday), [logicalToday]);
  const todayText = `${today.year}-${String(today.month).padStart(2, "0")}-${String(today.day).padStart(2, "0")}`;
  const [shown, setShown] = useState(() => ({ year: today.year, month: today.month }));
  const [chosen, setChosen] = useState(todayText);
  const [text, setText] = useState("");
  const [kind, setKind] = useState<QuickAddKind>("start");
  const ime = useImeGuard();

  const index = useMemo(() => buildDayIndex(tasks), [tasks]);
  const cells = useMemo(() => monthCells(shown.year, shown.month), [shown.year, shown.month]);
  const projections = useMemo(() => monthProjections(tasks, cells), [tasks, cells]);
  const chosenProjections = useMemo(
    () => projections.get(chosen) ?? (cells.includes(chosen) ? [] : projectionsOfDay(tasks, chosen)),
    [projections, cells, chosen, tasks],
  );

  const onTodayMonth = shown.year === today.year && shown.month === today.month;
  const chosenLists = index.get(chosen) ?? EMPTY_DAY;
  const isPast = chosen < todayText;
  const mmdd = chosen.slice(5, 10);

  const submit = async () => {
    const title = text.trim();
    if (!title) return;
    try {
      await props.onQuickAddForDate(chosen, title, kind);
      setText("");
    } catch {
      // The text stays for another try; the panel shows the error.
    }
  };
  const onSubmit = (event: FormEvent) => {
    event.preventDefault();
    if (ime.isImeEvent()) return;
    void submit();
  };
  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    if (ime.isImeEvent(event)) return;
    void submit();
  };

  const row = (task: Task, tag?: "abandoned" | "unfinished") => {
    const done = task.status === "completed";
    const abandoned = task.status === "abandoned";
    const running = task.isFocused && Boolean(task.focusStartedAt);
    return (
      <li
        key={task.id}
        className={`ov-cal-row${done || abandoned ? " ov-cal-row-closed" : ""}`}
        data-testid="calendar-row"
      >
        {abandoned ? (
          <span className="ov-cal-abandoned-mark" title={t("已放弃", "Abandoned")}>
            <X size={11} />
          </span>
        ) : (
          <button
            type="button"
            className={`ov-cal-check${done ? " ov-cal-check-done" : ""}`}
            title={t("切换完成状态", "Toggle complete")}
            onClick={() => void props.onToggleComplete(task)}
          >
            {done && <Check size={10} strokeWidth={3} />}
          </button>
        )}
        <span className="ov-cal-title">{task.title}</span>
        {tag && (
          <span className={`ov-cal-tag ov-cal-tag-${tag}`}>
            {tag === "abandoned" ? t("已放弃", "Abandoned") : t("未完成", "Unfinished")}
          </span>
        )}
        {task.recurrence && (
          <span className="ov-cal-chip">
            <Repeat size={9} />
            {recurrenceDetailLabel(task.recurrence, task.scheduledDate, locale === "zh-CN" ? "zh-CN" : "en")}
          </span>
        )}
        {task.actualSec > 0 && <span className="ov-cal-duration">{formatDuration(task.actualSec)}</span>}
        {done || abandoned ? (
          <button
            type="button"
            className="ov-cal-restore"
            title={t("恢复为待办", "Restore to pending")}
            onClick={() => {
              if (abandoned) {
                if (props.onRestoreTask) void props.onRestoreTask(task);
              } else void props.onToggleComplete(task);
            }}
          >
            {t("恢复", "Restore")}
          </button>
        ) : (
          <button
            type="button"
            className={`ov-cal-focus${task.isFocused ? " ov-cal-focus-on" : ""}`}
            title={running ? t("暂停专注", "Pause focus") : t("开始专注", "Start focus")}
            onClick={() => void props.onToggleFocus(task.id)}
          >
            {task.isFocused ? (
              <FocusStateIndicator focusState={task.focusState || "focusing"} isRunning={running} />
            ) : (
              <Play size={10} />
            )}
          </button>
        )}
      </li>
    );
  };

  const section = (
    key: string,
    color: string,
    name: string,
    rows: Task[],
    empty: string | null,
    tagOf?: (task: Task) => "abandoned" | "unfinished",
  ) => (
    <section className="ov-cal-section" data-testid={`calendar-section-${key}`} key={key}>
      <header className="ov-cal-section-head">
        <span className={`ov-cal-dot ov-cal-dot-${color}`} />
        <span className="ov-cal-section-name">{name}</span>
        <span className="ov-cal-section-count">{rows.length}</span>
      </header>
      {rows.length > 0 ? (
        <ul className="ov-cal-rows">{rows.map((task) => row(task, tagOf?.(task)))}</ul>
      ) : (
        empty && <p className="ov-cal-empty">{empty}</p>
      )}
    </section>
  );

  return (
    <div className="ov-calendar ov-scroll" data-testid="calendar-view">
      <div className="ov-bento-card ov-cal-month">
        <div className="ov-cal-month-head">
          <span className="ov-cal-heading" data-testid="calendar-heading">
            {monthHeading(shown.year, shown.month, locale)}
          </span>
          {(!onTodayMonth || chosen !== todayText) && (
            <button
              type="button"
              className="ov-cal-today"
              onClick={() => {
                setShown({ year: today.year, month: today.month });
                setChosen(todayText);
              }}
            >
              {t("今天", "Today")}
            </button>
          )}
          <button
            type="button"
            className="ov-icon-btn"
            aria-label="Previous month"
            onClick={() => setShown((m) => shiftMonth(m.year, m.month, -1))}
          >
            <ChevronLeft size={14} />
          </button>
          <button
            type="button"
            className="ov-icon-btn"
            aria-label="Next month"
            onClick={() => setShown((m) => shiftMonth(m.year, m.month, 1))}
          >
            <ChevronRight size={14} />
          </button>
        </div>
        <div className="ov-cal-grid">
          {(zh ? WEEKDAYS_ZH : WEEKDAYS_EN).map((label, i) => (
            <span key={`w${i}`} className="ov-cal-weekday">
              {label}
            </span>
          ))}
          {cells.map((date, i) => {
            if (!date) return <span key={`e${i}`} className="ov-cal-blank" data-testid="calendar-blank" />;
            const dots = dayDots(index.get(date) ?? EMPTY_DAY, projections.get(date) ?? []);
            const state = date === chosen ? " ov-cal-day-chosen" : date === todayText ? " ov-cal-day-today" : "";
            return (
              <button
                key={date}
                type="button"
                className={`ov-cal-day${state}`}
                data-date={date}
                aria-pressed={date === chosen}
                onClick={() => setChosen(date)}
              >
                <span className="ov-cal-day-number">{Number(date.slice(8, 10))}</span>
                <span className="ov-cal-day-dots">
                  {dots.map((dot) => (
                    <span key={dot} className={`ov-cal-mark ov-cal-mark-${dot}`} data-dot={dot} />
                  ))}
                </span>
              </button>
            );
          })}
        </div>
        <div className="ov-cal-legend">
          <span>
            <i className="ov-cal-dot ov-cal-dot-accent" />
            {t("计划开始", "Planned")}
          </span>
          <span>
            <i className="ov-cal-dot ov-cal-dot-rose" />
            {t("当天截止", "Due")}
          </span>
          <span>
            <i className="ov-cal-dot ov-cal-dot-emerald" />
            {t("已完成", "Done")}
          </span>
          <span>
            <i className="ov-cal-dot ov-cal-dot-amber" />
            {t("周期预计", "Recurring")}
          </span>
          <span className="ov-cal-legend-date" data-testid="calendar-chosen">
            {chosen}
          </span>
        </div>
      </div>

      <form className="ov-cal-add" onSubmit={onSubmit}>
        <button
          type="button"
          className={`ov-cal-kind ov-cal-kind-${kind}`}
          title={t("点击切换为计划开始或当天截止", "Switch between start or due")}
          onClick={() => setKind((k) => (k === "start" ? "due" : "start"))}
        >
          {kind === "start" ? t("开始", "Start") : t("截止", "Due")}
        </button>
        <input
          className="ov-cal-input"
          value={text}
          placeholder={t(`为 ${mmdd} 添加事项...`, `Add task for ${mmdd}...`)}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={onKeyDown}
          {...ime.imeInputProps}
        />
        <button type="submit" className="ov-cal-submit" aria-label={t("添加", "Add")} disabled={!text.trim()}>
          <Plus size={13} />
        </button>
      </form>

      <div className="ov-cal-sections">
        {isPast
          ? [
              section(
                "completed",
                "emerald",
                t("已完成", "Completed"),
                chosenLists.completed,
                t("当日暂无已完成事项", "No completed tasks"),
              ),
              section(
                "unfinished",
                "rose",
                t("未完成 / 已放弃", "Unfinished / Abandoned"),
                unfinishedOfDay(chosenLists),
                t("当日无未完成或已放弃事项", "No unfinished or abandoned tasks"),
                (task) => (task.status === "abandoned" ? "abandoned" : "unfinished"),
              ),
            ]
          : [
              section(
                "start",
                "accent",
                t("计划开始", "Planned to Start"),
                chosenLists.start,
                t("当日暂无计划开始事项", "No planned tasks"),
              ),
              chosenProjections.length > 0 && (
                <section className="ov-cal-section" data-testid="calendar-section-recurring" key="recurring">
                  <header className="ov-cal-section-head">
                    <span className="ov-cal-dot ov-cal-dot-amber" />
                    <span className="ov-cal-section-name">{t("周期预计", "Recurring Preview")}</span>
                    <span className="ov-cal-section-count">{chosenProjections.length}</span>
                  </header>
                  <ul className="ov-cal-rows">
                    {chosenProjections.map((task) => (
                      <li
                        key={task.id}
                        className="ov-cal-row ov-cal-row-projected"
                        title={t(
                          "周期任务预计排期：完成当前周期后将自动生成该日待办",
                          "Projected recurring task: automatically generated once the current occurrence is completed",
                        )}
                      >
                        <Repeat size={11} className="ov-text-amber" />
                        <span className="ov-cal-title">{task.title}</span>
                        <span className="ov-cal-chip">
                          {recurrenceDetailLabel(task.recurrence, task.scheduledDate, zh ? "zh-CN" : "en")}
                        </span>
                      </li>
                    ))}
                  </ul>
                </section>
              ),
              section(
                "due",
                "rose",
                t("当天截止", "Due on This Day"),
                chosenLists.due,
                t("当日暂无截止事项", "No tasks due"),
              ),
              chosenLists.completed.length > 0 &&
                section("completed", "emerald", t("已完成", "Completed"), chosenLists.completed, null),
            ]}
      </div>
    </div>
  );
}
