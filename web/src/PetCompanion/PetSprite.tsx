// The pet's drawing: three variants with mood faces, mood props and the time-of-day decoration.
import { useId } from "react";
import {
  normalizePetVariant,
  petAnimationClass,
  petFocusMilestone,
  petTimePhase,
  type PetMood,
  type PetTimePhase,
} from "./petLogic";

export interface PetSpriteProps {
  variant: string;
  mood: PetMood;
  size?: number;
  paused?: boolean;
  timePhase?: PetTimePhase;
  focusedSec?: number;
  className?: string;
}

const happy = (mood: PetMood) => mood === "celebrating" || mood === "petted";

/** Eyes shared by the two round variants: arcs when happy, lines when sleepy, else blinking. */
function RoundEyes({ mood, y, left, right }: { mood: PetMood; y: number; left: number; right: number }) {
  if (happy(mood)) {
    return (
      <g stroke="#1F2937" strokeWidth="1.4" fill="none" strokeLinecap="round">
        <path d={`M${left - 1.6} ${y + 0.6} Q${left} ${y - 1.4} ${left + 1.6} ${y + 0.6}`} />
        <path d={`M${right - 1.6} ${y + 0.6} Q${right} ${y - 1.4} ${right + 1.6} ${y + 0.6}`} />
      </g>
    );
  }
  if (mood === "sleepy") {
    return (
      <g stroke="#1F2937" strokeWidth="1.3" strokeLinecap="round">
        <path d={`M${left - 1.6} ${y} H${left + 1.6}`} />
        <path d={`M${right - 1.6} ${y} H${right + 1.6}`} />
      </g>
    );
  }
  return (
    <g className="ov-pet-blink">
      <circle cx={left} cy={y} r="1.6" fill="#1F2937" />
      <circle cx={right} cy={y} r="1.6" fill="#1F2937" />
      <circle cx={left + 0.5} cy={y - 0.6} r="0.5" fill="#fff" />
      <circle cx={right + 0.5} cy={y - 0.6} r="0.5" fill="#fff" />
    </g>
  );
}

function Cheeks({ mood, y, left, right }: { mood: PetMood; y: number; left: number; right: number }) {
  const opacity = happy(mood) ? 0.85 : 0.45;
  return (
    <g fill="#F9A8D4" opacity={opacity}>
      <ellipse cx={left} cy={y} rx="1.8" ry="1.1" />
      <ellipse cx={right} cy={y} rx="1.8" ry="1.1" />
    </g>
  );
}

function Heart() {
  return (
    <path
      className="ov-pet-heart"
      d="M28 6.5c-1-1.6-3.6-1.2-3.6 0.9 0 1.6 2.2 2.9 3.6 4 1.4-1.1 3.6-2.4 3.6-4 0-2.1-2.6-2.5-3.6-0.9z"
      fill="#F472B6"
    />
  );
}

function Dewdrop({ mood, uid }: { mood: PetMood; uid: string }) {
  const body = `${uid}-body`;
  const leaf = `${uid}-leaf`;
  return (
    <>
      <defs>
        <linearGradient id={body} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0%" stopColor="#A7F3D0" />
          <stop offset="55%" stopColor="#5EEAD4" />
          <stop offset="100%" stopColor="#38BDF8" />
        </linearGradient>
        <linearGradient id={leaf} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0%" stopColor="#6EE7B7" />
          <stop offset="100%" stopColor="#10B981" />
        </linearGradient>
      </defs>
      <ellipse cx="18" cy="33" rx="8" ry="1.6" fill="var(--ov-accent, #14b8a6)" opacity="0.22" />
      {mood === "focusing" && (
        <circle
          cx="18"
          cy="20"
          r="14.5"
          fill="none"
          stroke="var(--ov-accent, #14b8a6)"
          strokeWidth="1"
          strokeDasharray="2.4 2.2"
          opacity="0.7"
        />
      )}
      <path
        d="M18 7C13 13.5 9 17.6 9 22.5a9 9 0 0 0 18 0C27 17.6 23 13.5 18 7z"
        fill={`url(#${body})`}
        stroke="#fff"
        strokeOpacity="0.65"
        strokeWidth="1"
      />
      <ellipse cx="14.2" cy="18.2" rx="2" ry="3" fill="#fff" opacity="0.55" transform="rotate(25 14.2 18.2)" />
      <g className="ov-pet-ear-twitch">
        <path d="M18 7.5c0-2 1.2-3.6 3.6-4 0.2 2.2-1.2 3.8-3.6 4z" fill={`url(#${leaf})`} />
        <path d="M18 7.5c-0.3-1.7-1.5-2.9-3.3-3 0 1.8 1.3 2.9 3.3 3z" fill={`url(#${leaf})`} />
      </g>
      <RoundEyes mood={mood} y={22} left={15} right={21} />
      <Cheeks mood={mood} y={24.6} left={12.8} right={23.2} />
      {happy(mood) ? (
        <path d="M16.2 25.2 Q18 27.2 19.8 25.2" stroke="#1F2937" strokeWidth="1.1" fill="none" strokeLinecap="round" />
      ) : mood === "sleepy" ? (
        <circle cx="18" cy="25.8" r="0.7" fill="#1F2937" />
      ) : mood === "focusing" ? (
        <path d="M16.6 25.6 H19.4" stroke="#1F2937" strokeWidth="1.1" strokeLinecap="round" />
      ) : (
        <path d="M16.8 25.3 Q18 26.4 19.2 25.3" stroke="#1F2937" strokeWidth="1" fill="none" strokeLinecap="round" />
      )}
      {mood === "reminder" && (
        <g>
          <path d="M27 24h5v4.2a2.5 2.5 0 0 1-5 0z" fill="#fff" stroke="#7DD3FC" strokeWidth="0.8" />
          <path d="M27 24h5" stroke="#38BDF8" strokeWidth="1.2" />
        </g>
      )}
      {mood === "celebrating" && (
        <g>
          <path d="M29 5l0.9 1.9 2 0.3-1.5 1.4 0.4 2-1.8-1-1.8 1 0.4-2-1.5-1.4 2-0.3z" fill="#FDE047" />
          <circle cx="6" cy="12" r="1.2" fill="#34D399" />
        </g>
      )}
      {mood === "petted" && <Heart />}
    </>
  );
}

function Cat({ mood, uid }: { mood: PetMood; uid: string }) {
  const head = `${uid}-head`;
  return (
    <>
      <defs>
        <linearGradient id={head} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0%" stopColor="#FFFBEB" />
          <stop offset="100%" stopColor="#FDE6C4" />
        </linearGradient>
      </defs>
      <path
        className="ov-pet-tail"
        d="M27 29c4 0 6-3 5-6"
        stroke="#D9A373"
        strokeWidth="2"
        fill="none"
        strokeLinecap="round"
      />
      <g className="ov-pet-ear-twitch">
        <path
          d="M8.5 14 9.5 5.5 15 10.5z"
          fill={`url(#${head})`}
          stroke="#D9A373"
          strokeWidth="1"
          strokeLinejoin="round"
        />
        <path
          d="M27.5 14 26.5 5.5 21 10.5z"
          fill={`url(#${head})`}
          stroke="#D9A373"
          strokeWidth="1"
          strokeLinejoin="round"
        />
        <path d="M10.2 11.5 10.6 8 13 10.2z" fill="#F9A8D4" />
        <path d="M25.8 11.5 25.4 8 23 10.2z" fill="#F9A8D4" />
      </g>
      <ellipse cx="18" cy="19.5" rx="10.5" ry="9.5" fill={`url(#${head})`} stroke="#D9A373" strokeWidth="1" />
      <g stroke="#D9A373" strokeWidth="0.9" strokeLinecap="round">
        <path d="M16 11.2v2" />
        <path d="M18 10.8v2.4" />
        <path d="M20 11.2v2" />
      </g>
      <RoundEyes mood={mood} y={18.5} left={14} right={22} />
      <Cheeks mood={mood} y={22} left={11.5} right={24.5} />
      <path d="M17 21h2l-1 1.2z" fill="#F472B6" />
      <path
        d="M16.2 23.2q0.9 0.9 1.8 0 0.9 0.9 1.8 0"
        stroke="#92400E"
        strokeWidth="0.8"
        fill="none"
        strokeLinecap="round"
      />
      <g stroke="#D9A373" strokeWidth="0.6" strokeLinecap="round">
        <path d="M6 20.5h5" />
        <path d="M6.5 23l4.5-1" />
        <path d="M30 20.5h-5" />
        <path d="M29.5 23l-4.5-1" />
      </g>
      <ellipse cx="13.5" cy="29.5" rx="2.6" ry="1.8" fill="#FFFBEB" stroke="#D9A373" strokeWidth="0.8" />
      <ellipse cx="22.5" cy="29.5" rx="2.6" ry="1.8" fill="#FFFBEB" stroke="#D9A373" strokeWidth="0.8" />
      {mood === "focusing" && (
        <g>
          <path d="M7 18a11 11 0 0 1 22 0" stroke="#10B981" strokeWidth="1.6" fill="none" />
          <rect x="5.2" y="16.5" width="3.4" height="5.5" rx="1.5" fill="#34D399" />
          <rect x="27.4" y="16.5" width="3.4" height="5.5" rx="1.5" fill="#34D399" />
        </g>
      )}
      {mood === "reminder" && (
        <g>
          <path d="M28 25h5v3.5a2.5 2.5 0 0 1-5 0z" fill="#fff" stroke="#D9A373" strokeWidth="0.8" />
          <path d="M29.5 23.5q-0.6-1 0-2M31.5 23.5q-0.6-1 0-2" stroke="#F59E0B" strokeWidth="0.7" fill="none" />
        </g>
      )}
      {mood === "celebrating" && <circle cx="30" cy="7" r="1.5" fill="#FDE047" />}
      {mood === "petted" && <Heart />}
    </>
  );
}

/** 16 × 16 pixel art; each entry is x, y, width, height, colour. */
function Otter({ mood }: { mood: PetMood }) {
  const px: Array<[number, number, number, number, string]> = [
    [3, 2, 2, 2, "#8B5A2B"],
    [11, 2, 2, 2, "#8B5A2B"],
    [3, 3, 10, 6, "#A97142"],
    [5, 5, 6, 4, "#FDE6C4"],
    [3, 9, 10, 4, "#8B5A2B"],
    [5, 9, 6, 4, "#FDE6C4"],
    [4, 13, 3, 1, "#3F2A1A"],
    [9, 13, 3, 1, "#3F2A1A"],
    [13, 11, 2, 2, "#8B5A2B"],
    [14, 10, 1, 1, "#8B5A2B"],
    [7, 7, 2, 1, "#3F2A1A"],
  ];
  const eyes: Array<[number, number, number, number, string]> = happy(mood)
    ? [
        [5, 5, 2, 1, "#1F2937"],
        [9, 5, 2, 1, "#1F2937"],
      ]
    : mood === "sleepy"
      ? [
          [5, 6, 2, 1, "#1F2937"],
          [9, 6, 2, 1, "#1F2937"],
        ]
      : [
          [5, 5, 1, 2, "#1F2937"],
          [10, 5, 1, 2, "#1F2937"],
        ];
  const held: Array<[number, number, number, number, string]> =
    mood === "reminder"
      ? [
          [6, 10, 4, 3, "#38BDF8"],
          [6, 10, 4, 1, "#BAE6FD"],
        ]
      : [
          [6, 10, 4, 2, "#34D399"],
          [7, 12, 2, 1, "#10B981"],
        ];
  const props: Array<[number, number, number, number, string]> = [];
  if (mood === "focusing")
    props.push([1, 5, 1, 1, "var(--ov-accent, #14b8a6)"], [14, 5, 1, 1, "var(--ov-accent, #14b8a6)"]);
  if (mood === "celebrating") props.push([1, 1, 1, 1, "#FDE047"], [14, 1, 1, 1, "#34D399"]);
  const cheeks = happy(mood) ? 0.9 : 0.5;
  return (
    <g shapeRendering="crispEdges">
      <g className="ov-pet-ear-twitch">
        {px.slice(0, 2).map(([x, y, w, h, c], i) => (
          <rect key={`e${i}`} x={x} y={y} width={w} height={h} fill={c} />
        ))}
      </g>
      {px.slice(2).map(([x, y, w, h, c], i) => (
        <rect key={`b${i}`} x={x} y={y} width={w} height={h} fill={c} />
      ))}
      <rect x={4} y={7} width={1} height={1} fill="#F9A8D4" opacity={cheeks} />
      <rect x={11} y={7} width={1} height={1} fill="#F9A8D4" opacity={cheeks} />
      <g className={mood === "sleepy" || happy(mood) ? undefined : "ov-pet-blink"}>
        {eyes.map(([x, y, w, h, c], i) => (
          <rect key={`y${i}`} x={x} y={y} width={w} height={h} fill={c} />
        ))}
      </g>
      {held.map(([x, y, w, h, c], i) => (
        <rect key={`h${i}`} x={x} y={y} width={w} height={h} fill={c} />
      ))}
      {props.map(([x, y, w, h, c], i) => (
        <rect key={`p${i}`} x={x} y={y} width={w} height={h} fill={c} />
      ))}
      {mood === "petted" && <rect className="ov-pet-heart" x={12} y={0} width={2} height={2} fill="#F472B6" />}
    </g>
  );
}

/** The decoration over the drawing, in the 36-unit frame of the round variants. */
function TimeDecoration({ mood, phase, milestone }: { mood: PetMood; phase: PetTimePhase; milestone: string }) {
  const sleepy = mood === "sleepy";
  return (
    <g data-testid="pet-time-decoration">
      {phase === "morning" && mood !== "celebrating" && (
        <circle className="ov-pet-sun-pulse" cx="5" cy="5" r="2.6" fill="#FCD34D" />
      )}
      {phase === "noon" && !sleepy && (
        <g>
          <path d="M27 29h6v2.6a3 3 0 0 1-6 0z" fill="#A7F3D0" />
          <path
            className="ov-pet-steam"
            d="M29 27.5q-0.7-1 0-2M31 27.5q-0.7-1 0-2"
            stroke="#6EE7B7"
            strokeWidth="0.7"
            fill="none"
          />
        </g>
      )}
      {phase === "afternoon" && !sleepy && (
        <g>
          <path d="M27 29h6v2.6a3 3 0 0 1-6 0z" fill="#F59E0B" />
          <path
            className="ov-pet-steam"
            d="M29 27.5q-0.7-1 0-2M31 27.5q-0.7-1 0-2"
            stroke="#FCD34D"
            strokeWidth="0.7"
            fill="none"
          />
        </g>
      )}
      {phase === "evening" && !sleepy && (
        <g className="ov-pet-evening-glow">
          <path d="M1.5 9a3.5 3.5 0 0 1 7 0z" fill="#FB923C" />
          <path d="M0.5 9h9" stroke="#F59E0B" strokeWidth="0.6" />
        </g>
      )}
      {phase === "night" && <path d="M6 2.5a3.2 3.2 0 1 0 3 4.6 2.6 2.6 0 1 1-3-4.6z" fill="#FDE68A" />}
      {(phase === "night" || sleepy) && (mood === "sleepy" || mood === "idle") && (
        <g className="ov-pet-zzz" fill="var(--ov-accent, #14b8a6)" fontFamily="sans-serif" fontWeight="700">
          <text x="27" y="9" fontSize="4">
            z
          </text>
          <text x="30" y="5.5" fontSize="6">
            Z
          </text>
        </g>
      )}
      {milestone !== "none" && (
        <path
          className="ov-pet-sparkle"
          d="M32 12l0.6 1.6 1.6 0.6-1.6 0.6-0.6 1.6-0.6-1.6-1.6-0.6 1.6-0.6z"
          fill="#FDE047"
        />
      )}
      {milestone === "deep90" && (
        <path
          className="ov-pet-sparkle-delay"
          d="M3 17l0.6 1.6 1.6 0.6-1.6 0.6-0.6 1.6-0.6-1.6-1.6-0.6 1.6-0.6z"
          fill="#34D399"
        />
      )}
    </g>
  );
}

export function PetSprite({
  variant,
  mood,
  size = 24,
  paused = false,
  timePhase,
  focusedSec = 0,
  className,
}: PetSpriteProps) {
  const uid = useId().replace(/:/g, "");
  const kind = normalizePetVariant(variant);
  const phase = timePhase ?? petTimePhase();
  const milestone = petFocusMilestone(focusedSec);
  const animation = petAnimationClass(mood, phase, paused);
  const decorated = !paused && mood !== "reminder" && mood !== "petted";
  const classes = ["ov-pet-sprite", animation, className].filter(Boolean).join(" ");
  return (
    <span className={classes} data-variant={kind} data-mood={mood} style={{ width: size, height: size }}>
      <svg width={size} height={size} viewBox={kind === "otter" ? "0 0 16 16" : "0 0 36 36"} aria-hidden="true">
        {kind === "dewdrop" && <Dewdrop mood={mood} uid={uid} />}
        {kind === "cat" && <Cat mood={mood} uid={uid} />}
        {kind === "otter" && <Otter mood={mood} />}
      </svg>
      {decorated && (
        <svg className="ov-pet-decoration" width={size} height={size} viewBox="0 0 36 36" aria-hidden="true">
          <TimeDecoration mood={mood} phase={phase} milestone={milestone} />
        </svg>
      )}
    </span>
  );
}
