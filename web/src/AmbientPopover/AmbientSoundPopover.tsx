// The ambient-sound popover of the main panel: the sound and its volume, the presentation
// do-not-disturb switch and the way to the quick guide.
import { BookOpen, CloudRain, MonitorOff, TreePine, VolumeX, Waves, type LucideIcon } from "lucide-react";
import { useEffect, useRef } from "react";
import { useEscapeKey } from "../lib/useEscapeKey";
import type { AmbientKind, AmbientState } from "../ambient";
import "./AmbientSoundPopover.css";
import { pick } from "../lib/localeText";

export interface AmbientSoundPopoverProps {
  open: boolean;
  locale: string;
  state: AmbientState;
  presentationDnd?: boolean;
  onSelectKind: (kind: AmbientKind) => void;
  onChangeVolume: (value: number) => void;
  onTogglePresentationDnd?: () => void;
  onOpenQuickGuide?: () => void;
  onClose: () => void;
}

function texts(locale: string) {
  return {
    title: pick(locale, "青屿环境音", "Islet Ambient Sound"),
    pausedByDnd: pick(locale, "免打扰静音中", "Paused by DND"),
    offline: pick(locale, "离线柔声", "Offline Audio"),
    kinds: {
      off: pick(locale, "关闭", "Off"),
      rain: pick(locale, "微雨", "Rain"),
      stream: pick(locale, "溪流", "Stream"),
      forest: pick(locale, "林风", "Forest"),
    } satisfies Record<AmbientKind, string>,
    volume: pick(locale, "环境音量", "Ambient sound volume"),
    dnd: pick(locale, "投屏免打扰", "Presentation DND"),
    dndOn: pick(locale, "已开启", "On"),
    dndOff: pick(locale, "隐藏胶囊", "Off"),
    guide: pick(locale, "30 秒上手速查卡", "30-Second Quick Guide"),
  };
}

const CHOICES: readonly { kind: AmbientKind; icon: LucideIcon }[] = [
  { kind: "off", icon: VolumeX },
  { kind: "rain", icon: CloudRain },
  { kind: "stream", icon: Waves },
  { kind: "forest", icon: TreePine },
];

export default function AmbientSoundPopover(props: AmbientSoundPopoverProps) {
  const { open, locale, state, presentationDnd = false, onClose } = props;
  const card = useRef<HTMLDivElement>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useEffect(() => {
    if (!open) return;
    const onPointer = (event: MouseEvent) => {
      if (card.current && event.target instanceof Node && card.current.contains(event.target)) return;
      closeRef.current();
    };
    document.addEventListener("mousedown", onPointer);
    return () => {
      document.removeEventListener("mousedown", onPointer);
    };
  }, [open]);
  useEscapeKey(open, onClose);

  if (!open) return null;
  const t = texts(locale);
  const percent = Math.round(state.volume * 100);
  const status = state.mutedByDnd ? t.pausedByDnd : state.kind === "off" ? t.offline : `${percent}%`;

  return (
    <div
      ref={card}
      className="ov-ambient-popover ov-capsule-popover-enter"
      role="dialog"
      aria-label={t.title}
      data-no-drag="true"
      onMouseDown={(event) => event.stopPropagation()}
      onPointerDown={(event) => event.stopPropagation()}
    >
      <div className="ov-ambient-head">
        <span className="ov-ambient-title">{t.title}</span>
        <span className="ov-ambient-status" data-testid="ambient-status">
          {status}
        </span>
      </div>
      <div className="ov-ambient-grid">
        {CHOICES.map(({ kind, icon: Icon }) => (
          <button
            key={kind}
            type="button"
            className={`ov-ambient-choice${state.kind === kind ? " is-current" : ""}`}
            aria-pressed={state.kind === kind}
            onClick={() => props.onSelectKind(kind)}
          >
            <Icon size={14} aria-hidden="true" />
            <span>{t.kinds[kind]}</span>
          </button>
        ))}
      </div>
      <label className="ov-ambient-volume">
        <input
          type="range"
          className="ov-range"
          min={5}
          max={100}
          step={1}
          value={percent}
          disabled={state.kind === "off"}
          aria-label={t.volume}
          onChange={(event) => props.onChangeVolume(Number(event.currentTarget.value) / 100)}
        />
        <span className="ov-ambient-percent">{percent}%</span>
      </label>
      {props.onTogglePresentationDnd && (
        <button
          type="button"
          className="ov-ambient-row"
          onClick={() => {
            props.onTogglePresentationDnd?.();
            onClose();
          }}
        >
          <MonitorOff size={14} aria-hidden="true" />
          <span className="ov-ambient-row-label">{t.dnd}</span>
          <span className={presentationDnd ? "ov-ambient-row-value is-on" : "ov-ambient-row-value"}>
            {presentationDnd ? t.dndOn : t.dndOff}
          </span>
        </button>
      )}
      {props.onOpenQuickGuide && (
        <button
          type="button"
          className="ov-ambient-row"
          onClick={() => {
            onClose();
            props.onOpenQuickGuide?.();
          }}
        >
          <BookOpen size={14} aria-hidden="true" />
          <span className="ov-ambient-row-label">{t.guide}</span>
        </button>
      )}
    </div>
  );
}
