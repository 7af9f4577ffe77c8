// The sections under today's cards: the next seven days, today's completed tasks and the
// recently deleted ones.
import { ChevronDown, ChevronRight, Repeat, Trash2 } from "lucide-react";
import { useEffect, useState, type ReactNode } from "react";
import type { Task } from "../records";
import type { RecentDeletedTask } from "../AppRoot/recentDeleted";
import { recurrenceDetailLabel } from "../lib/dates";
import { pick } from "../lib/localeText";
import { usePageVisible } from "../lib/usePageVisible";
import { formatClock } from "../lib/taskOrder";
import { priorityChipClassName } from "../TaskVisuals";
import { deletedMinutesLeft, type UpcomingDay } from "./todayLogic";

const DELETED_TICK_MS = 30_000;

function SectionToggle({
  open,
  onToggle,
  children,
  testId,
}: {
  open: boolean;
  onToggle: () => void;
  children: ReactNode;
  testId: string;
}) {
  return (
    <button type="button" className="ov-section-toggle" aria-expanded={open} data-testid={testId} onClick={onToggle}>
      {open ? <ChevronDown size={12} /> : <ChevronRight size={12} />}
      {children}
    </button>
  );
}

export function UpcomingSection(props: {
  days: UpcomingDay[];
  locale: string;
  open: boolean;
  onToggle: () => void;
  onComplete: (task: Task) => void;
  onMoveToToday: (task: Task) => void;
}) {
  const { days, locale } = props;
  if (days.length === 0) return null;
  const count = days.reduce((sum, day) => sum + day.tasks.length + day.projected.length, 0);
  return (
    <section className="ov-today-section" data-testid="upcoming-section">
      <SectionToggle open={props.open} onToggle={props.onToggle} testId="upcoming-toggle">
        {pick(locale, `未来 7 天规划 (${count})`, `Upcoming 7 Days (${count})`)}
      </SectionToggle>
      {props.open &&
        days.map((day) => (
          <div key={day.date} className="ov-upcoming-day" data-date={day.date}>
            <div className="ov-upcoming-day-label">{day.label}</div>
            {day.tasks.map((task) => {
              const clock = formatClock(task.startAt) ?? formatClock(task.dueAt);
              return (
                <div key={task.id} className="ov-upcoming-row" data-testid="upcoming-task">
                  <button
                    type="button"
                    className="ov-round-check"
                    title={pick(locale, "标记完成", "Complete")}
                    aria-label={pick(locale, "标记完成", "Complete")}
                    onClick={() => props.onComplete(task)}
                  />
                  {(task.priority === "P0" || task.priority === "P1") && (
                    <span className={`ov-priority-chip ${priorityChipClassName(task.priority)}`}>{task.priority}</span>
                  )}
                  <span className="ov-upcoming-title">{task.title}</span>
                  {clock && <span className="ov-upcoming-clock">{clock}</span>}
                  {task.recurrence && <Repeat size={10} className="ov-text-amber" />}
                  <button type="button" className="ov-chip ov-chip-mini" onClick={() => props.onMoveToToday(task)}>
                    {pick(locale, "移到今天", "Today")}
                  </button>
                </div>
              );
            })}
            {day.projected.map((task) => (
              <div key={`p-${task.id}`} className="ov-upcoming-row ov-upcoming-projected" data-testid="projected-task">
                <Repeat size={10} />
                <span className="ov-upcoming-title">{task.title}</span>
                <span className="ov-chip ov-chip-mini ov-chip-amber">
                  {recurrenceDetailLabel(task.recurrence, task.scheduledDate, locale)}
                </span>
              </div>
            ))}
          </div>
        ))}
    </section>
  );
}

export function CompletedSection(props: {
  tasks: Task[];
  locale: string;
  open: boolean;
  onToggle: () => void;
  onRestore: (task: Task) => void;
}) {
  const { tasks, locale } = props;
  if (tasks.length === 0) return null;
  return (
    <section className="ov-today-section" data-testid="completed-section">
      <SectionToggle open={props.open} onToggle={props.onToggle} testId="completed-toggle">
        {pick(locale, `今日已完成 (${tasks.length})`, `Completed Today (${tasks.length})`)}
      </SectionToggle>
      {props.open &&
        tasks.map((task) => (
          <div key={task.id} className="ov-done-row" data-testid="completed-task">
            <span className="ov-done-title">{task.title}</span>
            <button
              type="button"
              className="ov-chip ov-chip-mini"
              title={pick(locale, "恢复为待办", "Restore to pending")}
              onClick={() => props.onRestore(task)}
            >
              {pick(locale, "恢复", "Restore")}
            </button>
          </div>
        ))}
    </section>
  );
}

export function DeletedSection(props: {
  entries: RecentDeletedTask[];
  locale: string;
  open: boolean;
  onToggle: () => void;
  onRestore: (id: string) => void;
}) {
  const { entries, locale, open } = props;
  const [now, setNow] = useState(() => Date.now());
  const visible = usePageVisible();
  useEffect(() => {
    if (!open || !visible || entries.length === 0) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), DELETED_TICK_MS);
    return () => clearInterval(timer);
  }, [open, visible, entries]);
  if (entries.length === 0) return null;
  return (
    <section className="ov-today-section" data-testid="deleted-section">
      <SectionToggle open={open} onToggle={props.onToggle} testId="deleted-toggle">
        <Trash2 size={11} />
        {pick(locale, `最近删除 (${entries.length}) · 1小时内可撤回`, `Recently Deleted (${entries.length}) · 1h undo`)}
      </SectionToggle>
      {open &&
        entries.map((entry) => (
          <div key={entry.id} className="ov-done-row" data-testid="deleted-task">
            <span className="ov-deleted-title">{entry.title}</span>
            <span className="ov-deleted-minutes">{deletedMinutesLeft(entry.deletedAt, now)}m</span>
            <button type="button" className="ov-chip ov-chip-mini" onClick={() => props.onRestore(entry.id)}>
              {pick(locale, "撤回", "Restore")}
            </button>
          </div>
        ))}
    </section>
  );
}
