// The application's mark: a rounded mint-to-sky square with rings and a leaf.
import { useSvgId } from "./svgId";

export function AppLogo({ size = 20, className }: { size?: number; className?: string }) {
  const fill = useSvgId("ov-logo-fill");
  const sheen = useSvgId("ov-logo-sheen");
  return (
    <svg className={className} width={size} height={size} viewBox="0 0 28 28" aria-hidden="true" focusable="false">
      <defs>
        <linearGradient id={fill} x1="0" y1="0" x2="1" y2="1">
          <stop offset="0" stopColor="#6EE7B7" />
          <stop offset="0.55" stopColor="#5EEAD4" />
          <stop offset="1" stopColor="#7DD3FC" />
        </linearGradient>
        <linearGradient id={sheen} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0" stopColor="#FFFFFF" stopOpacity="0.42" />
          <stop offset="1" stopColor="#FFFFFF" stopOpacity="0" />
        </linearGradient>
      </defs>
      <rect width="28" height="28" rx="8.5" fill={`url(#${fill})`} />
      <path d="M0 8.5A8.5 8.5 0 0 1 8.5 0h11A8.5 8.5 0 0 1 28 8.5V14H0Z" fill={`url(#${sheen})`} />
      <ellipse cx="14" cy="15" rx="9" ry="5.2" fill="none" stroke="#FFFFFF" strokeOpacity="0.55" strokeWidth="1.1" />
      <ellipse cx="14" cy="15" rx="5.6" ry="3.1" fill="none" stroke="#FFFFFF" strokeOpacity="0.75" strokeWidth="1.1" />
      <path d="M9.5 17.5C9.8 11.6 14 8.2 19.6 8.4 19.4 14.2 15.4 17.8 9.5 17.5Z" fill="#FFFFFF" />
      <path d="M11.2 16C13.4 13.9 15.6 12.1 17.8 10.4" stroke="#10B981" strokeWidth="1.1" strokeLinecap="round" />
      <circle cx="20.6" cy="18.4" r="1.3" fill="#FFFFFF" />
    </svg>
  );
}
