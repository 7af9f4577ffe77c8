// The face with no task in focus: the next pending task with a start button, or the day's
// sprouts when all is done, or an invitation to capture the first task. A single click opens the
// pick list (or the capture field), a double click the main panel.
import { Play, Plus } from "lucide-react";
import type { CSSProperties } from "react";
import { pick } from "../lib/localeText";
import { PetAvatar } from "../PetCompanion/PetAvatar";
import { petMood } from "../PetCompanion/petLogic";
import { priorityColor, SproutIcon } from "../TaskVisuals";
import { CapsuleHint } from "./CapsuleHint";
import { DragRoom, IdleToolbar } from "./CapsuleToolbar";
import { IconButton } from "./IconButton";
import { CapturePopover, PickPopover } from "./IdlePopovers";
import type { CapsuleController } from "./useCapsuleController";
import { clipText, TOOLTIP_CHARS } from "../lib/clipText";

export function IdleFace({ c }: { c: CapsuleController }) {
  const { dock, locale, prefs, props, pending } = c;
  const idlePopover = c.state.idlePopover;
  const next = pending[0] ?? null;
  const n = props.todayCompletedCount ?? 0;
  const allDone = !next && n > 0;
  const nextColor = next ? priorityColor(next.priority) : null;
  const style: CSSProperties = allDone
    ? {
        borderColor: "var(--ov-emerald-border)",
        backgroundImage: "linear-gradient(96deg, var(--ov-emerald-soft), transparent 58%)",
      }
    : nextColor
      ? {
          borderColor: nextColor.border,
          backgroundImage: `linear-gradient(96deg, ${nextColor.soft}, transparent 58%)`,
        }
      : {};
  const titleTip = next
    ? clipText(next.title, TOOLTIP_CHARS)
    : allDone
      ? pick(locale, `已完成 ${n} 项`, `${n} done`)
      : pick(locale, "新建任务", "New task");
  const toggleCapture = () => c.setIdlePopover("capture", true);
  const toolbar =
    dock.hovered && idlePopover !== "capture" ? (
      <IdleToolbar c={c} allDone={allDone} onNewTask={toggleCapture} />
    ) : null;
  return (
    <>
      {dock.toolbarSide === "top" ? (toolbar ?? <DragRoom c={c} />) : null}
      <div
        className={`ov-capsule-pill ov-capsule-idle glass-capsule ${c.pillAnimation} ${dock.peeking ? "ov-peek-care-glow" : ""}`}
        data-dock-edge={dock.dockEdge}
        data-testid="capsule-idle"
        style={{ ...c.pillBox, ...style }}
        onPointerDown={dock.onPillPointerDown}
      >
        <div
          className="ov-capsule-title-area"
          title={titleTip}
          {...c.titleClicks(
            () => {
              c.dismissHint();
              if (pending.length > 0) c.setIdlePopover("pick", true);
              else toggleCapture();
            },
            () => {
              dock.cancelHoverEnter();
              c.setIdlePopover("none");
              dock.expandToPanel();
            },
          )}
        >
          {next ? (
            <>
              {prefs.petMode === "both" ? (
                <PetAvatar
                  variant={prefs.petVariant}
                  mood={c.squad.moodOverride ?? petMood({ isFocusing: false, allDoneToday: false })}
                  locale={locale}
                  size={20}
                  focusedSec={props.todayFocusedSec}
                />
              ) : (
                <span className="ov-capsule-breathe ov-idle-breathe" style={{ background: nextColor?.color }} />
              )}
              <span className="ov-capsule-next-label">{pick(locale, "待开始 ·", "Next ·")}</span>
              <span className="ov-capsule-title">{next.title}</span>
            </>
          ) : allDone ? (
            <>
              <SproutIcon size={17} />
              <span className="ov-capsule-title is-emerald" data-testid="capsule-sprouts">
                {pick(
                  locale,
                  `今日已点亮 ${n} 颗嫩芽 · 歇一会儿`,
                  `${n} ${n === 1 ? "sprout" : "sprouts"} lit today · Take a breather`,
                )}
              </span>
            </>
          ) : (
            <>
              <SproutIcon size={16} />
              <span className="ov-capsule-title">
                {pick(locale, "记下今日第一件小事", "Capture your first task today")}
              </span>
            </>
          )}
        </div>
        {next ? (
          <IconButton
            title={pick(locale, "开始专注", "Start focus")}
            label={pick(locale, "一键开始专注", "Start focus")}
            className="ov-capsule-round-btn"
            onClick={() => {
              c.setIdlePopover("none");
              void props.onToggleFocus(next.id);
            }}
          >
            <Play size={12} />
          </IconButton>
        ) : !allDone ? (
          <IconButton
            title={pick(locale, "新建任务", "New task")}
            className="ov-capsule-round-btn"
            onClick={toggleCapture}
          >
            <Plus size={12} />
          </IconButton>
        ) : null}
      </div>
      {dock.toolbarSide === "bottom" ? toolbar : null}
      {idlePopover === "none" ? <CapsuleHint c={c} /> : null}
      {idlePopover === "pick" ? <PickPopover c={c} /> : null}
      {idlePopover === "capture" ? <CapturePopover c={c} /> : null}
    </>
  );
}
