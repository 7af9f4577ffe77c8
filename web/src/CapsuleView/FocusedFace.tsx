// The face of a task in focus: its state or the pet, the AI squad's badge, the title (or what the
// task asks of the user), the carousel's dots or the steps chip, and the progress rail; the hover
// toolbar, the edge peek, the hint and the popovers around it. A single click on the title opens
// the quick switch, a double click the main panel; a right click the steps, the wheel steps the
// carousel.
import { ArrowUpRight } from "lucide-react";
import type { CSSProperties } from "react";
import { hasFocusMetadata } from "../lib/dates";
import { pick } from "../lib/localeText";
import { PetAvatar } from "../PetCompanion/PetAvatar";
import { petMood } from "../PetCompanion/petLogic";
import type { Task } from "../records";
import { FocusStateIndicator, TaskProgressRail } from "../TaskVisuals";
import { CapsuleHint } from "./CapsuleHint";
import { capsuleCareLine, estimateCapsuleWidth } from "./capsuleModel";
import { carouselDotColor, isUrgent, noteUrl, taskAccent, taskHasSource } from "./capsuleTasks";
import { DragRoom, FocusedToolbar } from "./CapsuleToolbar";
import { FocusList, SubtaskPanel, SwitchMenu } from "./FocusPopovers";
import { IconButton } from "./IconButton";
import type { CapsuleController } from "./useCapsuleController";
import { clipText, TOOLTIP_CHARS } from "../lib/clipText";

export function FocusedFace({ c, task }: { c: CapsuleController; task: Task }) {
  const { dock, locale, prefs, props, squad, t, carousel, subtasks, subtasksDone, sizeKey } = c;
  const { subtaskPanel, switchMenu, direction, aiPulse } = c.state;
  const accent = taskAccent(task);
  const running = task.focusStartedAt !== null;
  const focusState = task.focusState ?? "focusing";
  const source = taskHasSource(task);
  const link = noteUrl(task);
  const plan = estimateCapsuleWidth({
    capsuleSize: sizeKey,
    capsuleWidth: c.size.width,
    locale,
    durationText: c.focusedText,
    hasCarousel: carousel.length > 1,
    hasSubtasks: subtasks.length > 0,
    subtaskLabel: `${subtasksDone}/${subtasks.length}`,
    hasFocusState: hasFocusMetadata(task, prefs.showFocusStateBadges),
    focusState,
    focusStateShortLabel: t.stateFocusingShort,
    hasSource: source,
    hasNoteUrl: link !== null,
    isDocked: dock.dockEdge !== "none",
    hasAiPulse: props.latestAiActivity !== null && aiPulse,
  });
  const showSquadBadge = prefs.aiSquadEnabled && prefs.aiSquadCapsuleHud && squad.activeCount > 0;
  const mood = dock.peeking ? "reminder" : (squad.moodOverride ?? petMood({ isFocusing: running }));

  const toolbar =
    dock.hovered && !subtaskPanel ? (
      <FocusedToolbar c={c} task={task} plan={plan} focusState={focusState} running={running} link={link} />
    ) : null;

  const peekStyle: CSSProperties = dock.peeking
    ? {
        borderColor: "rgba(245, 158, 11, 0.45)",
        backgroundImage: "linear-gradient(96deg, rgba(245, 158, 11, 0.14), transparent 62%)",
      }
    : { borderColor: accent.border, backgroundImage: `linear-gradient(96deg, ${accent.soft}, transparent 58%)` };

  return (
    <>
      {dock.toolbarSide === "top" ? (toolbar ?? <DragRoom c={c} />) : null}
      <div
        className={[
          "ov-capsule-pill ov-capsule-focused glass-capsule",
          c.pillAnimation,
          dock.peeking ? "ov-peek-care-glow" : "",
          focusState === "needs_attention" ? "ov-attention-pulse" : "",
          aiPulse ? "ov-capsule-ai-pulse" : "",
        ].join(" ")}
        data-dock-edge={dock.dockEdge}
        data-testid="capsule-focused"
        style={{ ...c.pillBox, ...peekStyle }}
        onPointerDown={dock.onPillPointerDown}
        onContextMenu={(event) => {
          event.preventDefault();
          c.setSwitchMenu(false);
          c.toggleSubtaskPanel();
        }}
        onWheel={(event) => {
          if (carousel.length < 2) return;
          event.preventDefault();
          event.stopPropagation();
          c.step(event.deltaY > 0 ? 1 : -1);
        }}
        onClick={(event) => {
          if ((event.target as Element).closest?.("button, input")) return;
          if (subtaskPanel) c.closeSubtaskPanelAnimated();
        }}
      >
        <div
          key={task.id}
          className={`ov-capsule-title-area ov-carousel-${direction}`}
          title={clipText(task.attentionMessage || task.title, TOOLTIP_CHARS)}
          {...c.titleClicks(
            () => {
              c.dismissHint();
              c.closeSubtaskPanelNow();
              c.setSwitchMenu("toggle");
            },
            () => {
              c.setSwitchMenu(false);
              dock.expandToPanel();
            },
          )}
        >
          {prefs.petMode === "both" ? (
            <PetAvatar
              variant={prefs.petVariant}
              mood={mood}
              locale={locale}
              size={20}
              focusedSec={props.todayFocusedSec}
            />
          ) : (
            <FocusStateIndicator focusState={focusState} isRunning={running} size="sm" accentColor={accent.color} />
          )}
          {showSquadBadge ? (
            <span
              className={`ov-capsule-squad ${squad.pendingApprovalCount > 0 ? "is-waiting" : ""}`}
              title={squad.primary ? `${squad.primary.repo} · ${squad.primary.stage}` : undefined}
              data-testid="capsule-squad"
            >
              {sizeKey !== "compact" && squad.pendingApprovalCount === 0
                ? squad.visibleDots.map((colour, i) => (
                    <span key={i} className="ov-capsule-squad-dot" style={{ background: colour }} />
                  ))
                : null}
              {squad.pendingApprovalCount > 0
                ? pick(locale, `${squad.pendingApprovalCount} 待审`, `${squad.pendingApprovalCount} Wait`)
                : `${squad.activeCount} AI`}
            </span>
          ) : null}
          <span className="ov-capsule-title">
            {focusState === "needs_attention" && task.attentionMessage ? task.attentionMessage : task.title}
          </span>
        </div>
        {focusState === "needs_attention" && source ? (
          <IconButton
            title={t.jumpSourceTitle(task.sourceApp)}
            className="ov-capsule-source-btn"
            onClick={() => void props.onJumpToSource(task.id)}
          >
            <ArrowUpRight size={12} />
          </IconButton>
        ) : null}
        {carousel.length > 1 ? (
          <span className="ov-capsule-dots" title={pick(locale, "切换任务", "Switch task")} data-testid="capsule-dots">
            {carousel.map((item) => (
              <button
                key={item.id}
                type="button"
                className={`ov-capsule-carousel-dot ${item.id === task.id ? "is-current" : ""}`}
                aria-label={item.title}
                style={{ background: carouselDotColor(item) }}
                onClick={(event) => {
                  event.stopPropagation();
                  c.selectTask(item);
                }}
              />
            ))}
          </span>
        ) : subtasks.length > 0 ? (
          <button
            type="button"
            className="ov-capsule-chip-btn"
            title={t.openSubtasksTitle}
            onClick={(event) => {
              event.stopPropagation();
              c.toggleSubtaskPanel();
            }}
          >
            {`${subtasksDone}/${subtasks.length}`}
          </button>
        ) : null}
        <TaskProgressRail
          task={task}
          isUrgent={isUrgent(task)}
          accentColor={accent.color}
          suppressAmbientShimmer={prefs.petMode === "both"}
        />
      </div>
      {dock.toolbarSide === "bottom" ? toolbar : null}
      {dock.peeking ? (
        <div className="ov-capsule-peek-card" data-testid="capsule-peek">
          <span className="ov-capsule-peek-badge">{pick(locale, "探个头", "Peek")}</span>
          <span className="ov-capsule-peek-line">
            {dock.careLine || capsuleCareLine(props.todayFocusedSec, locale)}
          </span>
          <span className="ov-capsule-peek-bar ov-peek-countdown-55" />
        </div>
      ) : null}
      {!switchMenu && !c.focusListShown && !subtaskPanel ? <CapsuleHint c={c} /> : null}
      {switchMenu ? <SwitchMenu c={c} /> : null}
      {c.focusListShown ? <FocusList c={c} current={task} /> : null}
      {subtaskPanel && !c.focusListShown ? <SubtaskPanel c={c} current={task} /> : null}
    </>
  );
}
