// A sprout in an emerald disc: the mark of finished work.
import { useSvgId } from "./svgId";

export function SproutIcon({ size = 20, className }: { size?: number; className?: string }) {
  const leaf = useSvgId("ov-sprout-leaf");
  return (
    <svg className={className} width={size} height={size} viewBox="0 0 24 24" aria-hidden="true" focusable="false">
      <defs>
        <linearGradient id={leaf} x1="0" y1="1" x2="1" y2="0">
          <stop offset="0" stopColor="#6EE7B7" />
          <stop offset="1" stopColor="var(--ov-emerald)" />
        </linearGradient>
      </defs>
      <circle cx="12" cy="12" r="10.5" fill="var(--ov-emerald-soft)" stroke="var(--ov-emerald)" strokeWidth="1.2" />
      <path d="M12 18.5V11" stroke="var(--ov-emerald)" strokeWidth="1.6" strokeLinecap="round" />
      <path d="M12 12.2C12.2 8.4 14.6 6.2 18.2 6.2 18.1 9.9 15.6 12.3 12 12.2Z" fill={`url(#${leaf})`} />
      <path
        d="M12 13.6C11.8 11.1 10 9.5 7.2 9.6 7.3 12.2 9.2 13.8 12 13.6Z"
        fill="var(--ov-emerald)"
        fillOpacity="0.5"
      />
      <circle cx="15.6" cy="8.7" r="0.9" fill="#FFFFFF" />
    </svg>
  );
}
