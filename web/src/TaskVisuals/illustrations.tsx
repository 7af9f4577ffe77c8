// Quiet drawings for empty lists and the history views; pure pictures without behaviour.
import { useSvgId } from "./svgId";

interface DrawingProps {
  className?: string;
}

export function EmptyStateIllustration({ className }: DrawingProps) {
  const glow = useSvgId("ov-empty-glow");
  const sun = useSvgId("ov-empty-sun");
  return (
    <svg className={className} width="148" height="96" viewBox="0 0 148 96" aria-hidden="true" focusable="false">
      <defs>
        <radialGradient id={glow} cx="0.5" cy="0.45" r="0.55">
          <stop offset="0" stopColor="var(--ov-accent)" stopOpacity="0.22" />
          <stop offset="1" stopColor="var(--ov-accent)" stopOpacity="0" />
        </radialGradient>
        <linearGradient id={sun} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#FDE68A" />
          <stop offset="1" stopColor="#FBBF24" />
        </linearGradient>
      </defs>
      <ellipse cx="74" cy="46" rx="70" ry="44" fill={`url(#${glow})`} />
      <circle cx="96" cy="30" r="11" fill={`url(#${sun})`} />
      <path
        d="M30 36a8 8 0 0 1 15-3 6 6 0 0 1 9 5H28a4 4 0 0 1 2-2Z"
        fill="var(--ov-card)"
        stroke="var(--ov-border-strong)"
      />
      <path
        d="M104 48a7 7 0 0 1 13-2 5 5 0 0 1 7 4h-22a3 3 0 0 1 2-2Z"
        fill="var(--ov-card)"
        stroke="var(--ov-border-strong)"
      />
      <path d="M66 64h22l-4 6H70Z" fill="var(--ov-accent)" fillOpacity="0.75" />
      <path d="M77 62V44l9 16Z" fill="var(--ov-card)" stroke="var(--ov-accent-border)" />
      <path
        d="M36 76q8-4 16 0t16 0 16 0 16 0 16 0"
        fill="none"
        stroke="var(--ov-accent)"
        strokeOpacity="0.45"
        strokeWidth="1.6"
        strokeLinecap="round"
      />
      <path
        d="M50 84q8-4 16 0t16 0 16 0"
        fill="none"
        stroke="var(--ov-accent)"
        strokeOpacity="0.28"
        strokeWidth="1.4"
        strokeLinecap="round"
      />
    </svg>
  );
}

export function LeafIllustration({ className }: DrawingProps) {
  const leaf = useSvgId("ov-leaf");
  return (
    <svg className={className} width="74" height="46" viewBox="0 0 74 46" aria-hidden="true" focusable="false">
      <defs>
        <linearGradient id={leaf} x1="0" y1="1" x2="1" y2="0">
          <stop offset="0" stopColor="#6EE7B7" />
          <stop offset="1" stopColor="#34D399" />
        </linearGradient>
      </defs>
      <path
        d="M6 38q10-4 20 0t20 0 20 0"
        fill="none"
        stroke="#7DD3FC"
        strokeOpacity="0.7"
        strokeWidth="1.6"
        strokeLinecap="round"
      />
      <path d="M22 32C24 18 36 9 54 9 52 24 40 33 22 32Z" fill={`url(#${leaf})`} />
      <path d="M26 30C33 24 40 19 48 14" stroke="#FFFFFF" strokeOpacity="0.8" strokeWidth="1.2" strokeLinecap="round" />
      <circle cx="58" cy="30" r="2" fill="#FDE68A" />
    </svg>
  );
}

export function PondIllustration({ className }: DrawingProps) {
  const water = useSvgId("ov-pond");
  return (
    <svg className={className} width="104" height="64" viewBox="0 0 104 64" aria-hidden="true" focusable="false">
      <defs>
        <linearGradient id={water} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#7DD3FC" stopOpacity="0.55" />
          <stop offset="1" stopColor="#6EE7B7" stopOpacity="0.35" />
        </linearGradient>
      </defs>
      <ellipse cx="52" cy="46" rx="44" ry="13" fill={`url(#${water})`} />
      <ellipse cx="52" cy="46" rx="18" ry="5" fill="none" stroke="#FFFFFF" strokeOpacity="0.7" strokeWidth="1.2" />
      <ellipse cx="52" cy="46" rx="30" ry="8.5" fill="none" stroke="#FFFFFF" strokeOpacity="0.35" strokeWidth="1" />
      <path d="M52 10c5 8 7 12 7 16a7 7 0 0 1-14 0c0-4 2-8 7-16Z" fill="#7DD3FC" />
      <circle cx="49.5" cy="25" r="1.6" fill="#FFFFFF" fillOpacity="0.85" />
      <circle cx="84" cy="20" r="3" fill="#FDE68A" />
      <path d="M18 44c4-6 9-8 14-6-3 5-8 7-14 6Z" fill="#34D399" />
    </svg>
  );
}
