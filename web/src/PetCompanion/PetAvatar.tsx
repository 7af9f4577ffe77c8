// The pet as the header and the capsule show it: a drawing that can be petted, with a tooltip
// line and, where the host asks for it, a speech bubble.
import { useEffect, useRef, useState, type MouseEvent, type PointerEvent } from "react";
import { petFocusMilestone, petLine, petTimePhase, type PetMood, type PetTimePhase } from "./petLogic";
import { PetSprite } from "./PetSprite";
import "./PetCompanion.css";
import { pick } from "../lib/localeText";
import { usePageVisible } from "../lib/usePageVisible";

const PETTED_MS = 2000;
const PHASE_REFRESH_MS = 60_000;

export interface PetAvatarProps {
  variant: string;
  mood: PetMood;
  locale: string;
  size?: number;
  showBubble?: boolean;
  bubbleAlign?: "left" | "right" | "center";
  paused?: boolean;
  timePhase?: PetTimePhase;
  focusedSec?: number;
  className?: string;
}

export function PetAvatar({
  variant,
  mood,
  locale,
  size = 24,
  showBubble = false,
  bubbleAlign = "left",
  paused = false,
  timePhase,
  focusedSec = 0,
  className,
}: PetAvatarProps) {
  const [petted, setPetted] = useState(false);
  const [bubble, setBubble] = useState<string | null>(null);
  const [counter, setCounter] = useState(0);
  const [ownPhase, setOwnPhase] = useState(() => petTimePhase());
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const visible = usePageVisible();

  useEffect(() => {
    if (timePhase || !visible) return;
    setOwnPhase(petTimePhase());
    const interval = setInterval(() => setOwnPhase(petTimePhase()), PHASE_REFRESH_MS);
    return () => clearInterval(interval);
  }, [timePhase, visible]);

  useEffect(
    () => () => {
      if (timer.current) clearTimeout(timer.current);
    },
    [],
  );

  const phase = timePhase ?? ownPhase;
  const milestone = petFocusMilestone(focusedSec);
  const shownMood: PetMood = petted ? "petted" : mood;
  const line = petLine(variant, shownMood, locale, counter, { timePhase: phase, milestone });
  const label = `${line}${pick(locale, " · 点击撸一撸", " · Click to pet")}`;

  const onClick = (event: MouseEvent) => {
    event.stopPropagation();
    const next = counter + 1;
    setCounter(next);
    setPetted(true);
    if (showBubble) setBubble(petLine(variant, "petted", locale, next, { timePhase: phase, milestone }));
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => {
      timer.current = null;
      setPetted(false);
      setBubble(null);
    }, PETTED_MS);
  };
  // The press must not reach the header, which would start a window drag.
  const stopPress = (event: PointerEvent | MouseEvent) => event.stopPropagation();

  return (
    <span className={["ov-pet-avatar", className].filter(Boolean).join(" ")} data-no-drag="true">
      <button
        type="button"
        className="ov-pet-button"
        title={label}
        aria-label={label}
        onClick={onClick}
        onPointerDown={stopPress}
        onMouseDown={stopPress}
      >
        <PetSprite
          variant={variant}
          mood={shownMood}
          size={size}
          paused={paused}
          timePhase={phase}
          focusedSec={focusedSec}
        />
      </button>
      {bubble && (
        <span className="ov-pet-bubble ov-spring-enter" data-align={bubbleAlign} role="status">
          {bubble}
        </span>
      )}
    </span>
  );
}
