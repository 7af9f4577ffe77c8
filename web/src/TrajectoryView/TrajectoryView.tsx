// The journey tab: the last 7 or 30 logical days at a glance, with the streak, a rhythm of the
// days, the chosen day's completions and the latest highlights; the share card draws the same
// figures as a poster.
import { useMemo, useState } from "react";
import { Flame, Share2, Sparkles } from "lucide-react";
import type { Task } from "../records";
import { pick } from "../lib/localeText";
import { useDelayedUnmount } from "../lib/useDelayedUnmount";
import { useUnchangedTasks } from "../lib/useUnchangedTasks";
import ShareCardModal from "../ShareCardModal/ShareCardModal";
import { LeafIllustration, PondIllustration, SproutIcon, formatDuration } from "../TaskVisuals";
import {
  computeTrajectory,
  echoInsight,
  highlightDateLabel,
  toShareCardData,
  type ActivityRef,
} from "./trajectoryFigures";
import "./TrajectoryView.css";
import { clipText, TOOLTIP_CHARS } from "../lib/clipText";

export interface TrajectoryViewProps {
  tasks: Task[];
  logicalToday: string;
  rolloverHour?: number;
  locale: string;
  aiActivityCount?: number;
  aiActivities?: readonly ActivityRef[];
}

const RANGES = [7, 30] as const;

export default function TrajectoryView(props: TrajectoryViewProps) {
  const { logicalToday, locale } = props;
  const tasks = useUnchangedTasks(props.tasks);
  const t = (zhText: string, enText: string) => pick(locale, zhText, enText);
  const [rangeDays, setRangeDays] = useState<number>(7);
  const [chosen, setChosen] = useState(logicalToday);
  const [shareOpen, setShareOpen] = useState(false);
  const share = useDelayedUnmount(shareOpen);

  const figures = useMemo(
    () =>
      computeTrajectory(
        {
          tasks,
          logicalToday,
          rolloverHour: props.rolloverHour ?? 4,
          rangeDays,
          aiActivityCount: props.aiActivityCount ?? 0,
          aiActivities: props.aiActivities ?? [],
        },
        locale,
      ),
    [tasks, logicalToday, props.rolloverHour, rangeDays, props.aiActivityCount, props.aiActivities, locale],
  );
  const insight = useMemo(() => echoInsight(figures, locale), [figures, locale]);
  const shareData = useMemo(
    () => (share.mounted ? toShareCardData(figures, logicalToday, locale) : null),
    [share.mounted, figures, logicalToday, locale],
  );
  const chosenBucket = figures.buckets.find((b) => b.dateStr === chosen) ?? figures.buckets[figures.buckets.length - 1];

  const dayTitle =
    chosenBucket.dateStr === logicalToday
      ? t(`今天 (${chosenBucket.shortLabel})`, `Today (${chosenBucket.shortLabel})`)
      : pick(
          locale,
          `${chosenBucket.shortLabel} (周${chosenBucket.weekdayLabel})`,
          `${chosenBucket.shortLabel} (${chosenBucket.weekdayLabel})`,
        );
  const doneCount = chosenBucket.completedTasks.length;

  return (
    <div className="ov-trajectory ov-scroll" data-testid="trajectory-view">
      <div className="ov-traj-toolbar">
        <div className="ov-traj-range" role="group">
          {RANGES.map((days) => (
            <button
              key={days}
              type="button"
              className={`ov-traj-range-btn${rangeDays === days ? " ov-traj-range-active" : ""}`}
              aria-pressed={rangeDays === days}
              onClick={() => setRangeDays(days)}
            >
              {t(`近 ${days} 天`, `${days}d`)}
            </button>
          ))}
        </div>
        <button
          type="button"
          className="ov-traj-share"
          title={t("生成青屿回声图文卡片与配套分享文案", "Create visual share card & social caption")}
          onClick={() => setShareOpen(true)}
        >
          <Share2 size={12} />
          {t("图文分享", "Share Card")}
        </button>
      </div>

      <section className="ov-bento-card ov-traj-echo">
        <div className="ov-traj-echo-head">
          <div>
            <h3 className="ov-traj-heading">{t("青屿回声", "Islet Echo")}</h3>
            <p className="ov-traj-sub">
              {t("不数断签，只记录每一次向前泛起的涟漪", "Every calm ripple forward counts")}
            </p>
          </div>
          <LeafIllustration className="ov-traj-leaf" />
        </div>
        <div className="ov-traj-tiles">
          <div className="ov-traj-tile">
            <span className="ov-traj-tile-label">{t("累计专注", "Focused")}</span>
            <span className="ov-traj-tile-value ov-text-accent" data-testid="trajectory-focused">
              {formatDuration(figures.totalFocusedSec)}
            </span>
          </div>
          <div className="ov-traj-tile">
            <span className="ov-traj-tile-label">{t("点亮嫩芽", "Completed")}</span>
            <span className="ov-traj-tile-value ov-text-emerald" data-testid="trajectory-completed">
              {pick(locale, `${figures.totalCompleted} 项`, String(figures.totalCompleted))}
            </span>
          </div>
          <div className="ov-traj-tile">
            <span className="ov-traj-tile-label">{t("青屿节律", "Rhythm")}</span>
            <span className="ov-traj-tile-value ov-text-amber" data-testid="trajectory-rhythm">
              {figures.streakDays >= 2 ? (
                <>
                  <Flame size={13} />
                  {t(`连 ${figures.streakDays} 天`, `${figures.streakDays}d`)}
                </>
              ) : (
                t(`${figures.activeDays} 天`, `${figures.activeDays}d`)
              )}
            </span>
          </div>
        </div>
        <p className="ov-traj-insight" data-testid="trajectory-insight">
          <Sparkles size={12} className="ov-text-accent" />
          {insight}
        </p>
      </section>

      <section className="ov-bento-card ov-traj-rhythm">
        <header className="ov-traj-card-head">
          <span className="ov-traj-card-title">{t("青屿节律", "Focus Islets")}</span>
          <span className="ov-traj-card-hint">{t("点击任意一天查看当天成果", "Tap any day to inspect")}</span>
        </header>
        {rangeDays === 7 ? (
          <div className="ov-traj-orbs">
            {figures.buckets.map((bucket) => {
              const size = bucket.intensity === 0 ? 10 : Math.round(14 + 14 * bucket.intensity);
              const glow =
                bucket.intensity > 0.35
                  ? `0 0 ${Math.round(6 + 10 * bucket.intensity)}px var(--ov-accent-border)`
                  : "none";
              return (
                <button
                  key={bucket.dateStr}
                  type="button"
                  className={`ov-traj-orb-btn${bucket.dateStr === chosenBucket.dateStr ? " ov-traj-orb-chosen" : ""}`}
                  data-date={bucket.dateStr}
                  onClick={() => setChosen(bucket.dateStr)}
                >
                  <span className="ov-traj-orb-slot">
                    <span
                      className={`ov-traj-orb${bucket.intensity === 0 ? " ov-traj-orb-empty" : ""}`}
                      style={{
                        width: size,
                        height: size,
                        opacity: bucket.intensity === 0 ? 0.4 : 0.38 + 0.62 * bucket.intensity,
                        boxShadow: glow,
                      }}
                    />
                  </span>
                  <span className={`ov-traj-orb-label${bucket.dateStr === logicalToday ? " ov-text-accent" : ""}`}>
                    {bucket.dateStr === logicalToday ? t("今", "Now") : bucket.weekdayLabel}
                  </span>
                </button>
              );
            })}
          </div>
        ) : (
          <div className="ov-traj-bars">
            {figures.buckets.map((bucket) => (
              <button
                key={bucket.dateStr}
                type="button"
                data-date={bucket.dateStr}
                className={`ov-traj-bar${bucket.intensity === 0 ? " ov-traj-bar-empty" : ""}${
                  bucket.dateStr === chosenBucket.dateStr ? " ov-traj-bar-chosen" : ""
                }`}
                style={bucket.intensity === 0 ? undefined : { opacity: 0.25 + 0.75 * bucket.intensity }}
                title={`${bucket.shortLabel} · ${formatDuration(bucket.focusedSec)} · ${bucket.completedTasks.length}`}
                onClick={() => setChosen(bucket.dateStr)}
              />
            ))}
          </div>
        )}
        <div className="ov-traj-day" data-testid="trajectory-day">
          <div className="ov-traj-day-head">
            <span className="ov-traj-day-title">{dayTitle}</span>
            <span className="ov-traj-day-figures">
              {formatDuration(chosenBucket.focusedSec)} · {t(`完成 ${doneCount} 项`, `${doneCount} done`)}
            </span>
          </div>
          {doneCount === 0 ? (
            <p className="ov-traj-muted">
              {t("这一天静静留白，未记录完成事项", "A quiet day with no completed tasks")}
            </p>
          ) : (
            <ul className="ov-traj-day-list">
              {chosenBucket.completedTasks.slice(0, 3).map((task) => (
                <li key={task.id}>
                  <SproutIcon size={12} />
                  <span className="ov-traj-ellipsis">{task.title}</span>
                </li>
              ))}
              {doneCount > 3 && (
                <li className="ov-traj-muted">{t(`还有 ${doneCount - 3} 项已完成`, `+${doneCount - 3} more`)}</li>
              )}
            </ul>
          )}
        </div>
      </section>

      <section className="ov-bento-card ov-traj-highlights">
        <header className="ov-traj-card-head">
          <span className="ov-traj-card-title">{t("高光时刻", "Highlight Moments")}</span>
          <span className="ov-traj-card-hint">
            {t(`共 ${figures.highlights.length} 条记录`, `${figures.highlights.length} moments`)}
          </span>
        </header>
        {figures.highlights.length === 0 ? (
          <div className="ov-traj-empty">
            <PondIllustration />
            <p className="ov-traj-muted">
              {t("完成任务后，这里会沉淀你的每一步成果", "Your completed milestones will gather here")}
            </p>
          </div>
        ) : (
          <ul className="ov-traj-highlight-list">
            {figures.highlights.map((highlight) => {
              const { task } = highlight;
              const steps = (task.subtasks ?? []).filter((s) => s.completed).length;
              const chip =
                task.priority === "P0" ? "rose" : task.priority === "P1" || task.priority === "P2" ? "accent" : null;
              return (
                <li key={task.id} className="ov-traj-highlight" data-testid="trajectory-highlight">
                  <SproutIcon size={14} />
                  <div className="ov-traj-highlight-body">
                    <div className="ov-traj-highlight-top">
                      <span className="ov-traj-ellipsis" title={clipText(task.title, TOOLTIP_CHARS)}>
                        {task.title}
                      </span>
                      {chip && <span className={`ov-traj-chip ov-traj-chip-${chip}`}>{String(task.priority)}</span>}
                    </div>
                    <div className="ov-traj-highlight-meta">
                      <span>{highlightDateLabel(highlight, figures.buckets, logicalToday, locale)}</span>
                      {task.actualSec >= 60 && <span className="ov-text-accent">{formatDuration(task.actualSec)}</span>}
                      {steps > 0 && <span>{t(`${steps} 步完成`, `${steps} steps`)}</span>}
                    </div>
                  </div>
                </li>
              );
            })}
          </ul>
        )}
      </section>

      {shareData && <ShareCardModal data={shareData} exiting={share.exiting} onClose={() => setShareOpen(false)} />}
    </div>
  );
}
