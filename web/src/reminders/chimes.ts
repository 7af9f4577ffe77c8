// The two short synthesised chimes: one for alerts and reminders, one for a completed task or
// step. One audio context serves the page; a machine without sound simply stays silent.

type AudioContextCtor = new () => AudioContext;

interface Tone {
  /** Seconds after the current time. */
  from: number;
  to: number;
  frequency: number;
  /** An exponential glide of the frequency, reached `at` seconds after the current time. */
  glide?: { frequency: number; at: number };
  gain: number;
  /** When the gain has faded to 0.001. */
  fadeAt: number;
}

const FADED_GAIN = 0.001;

const ALERT_TONES: readonly Tone[] = [
  { from: 0, to: 0.36, frequency: 660, glide: { frequency: 880, at: 0.14 }, gain: 0.06, fadeAt: 0.35 },
];
const COMPLETION_TONES: readonly Tone[] = [
  { from: 0, to: 0.15, frequency: 784, glide: { frequency: 1046.5, at: 0.08 }, gain: 0.045, fadeAt: 0.14 },
  { from: 0.065, to: 0.25, frequency: 1318.5, gain: 0.04, fadeAt: 0.24 },
];

function defaultAudioContextCtor(): AudioContextCtor | null {
  if (typeof window === "undefined") return null;
  const w = window as unknown as { AudioContext?: AudioContextCtor; webkitAudioContext?: AudioContextCtor };
  return w.AudioContext ?? w.webkitAudioContext ?? null;
}

export interface Chimes {
  playAlertChime(): void;
  playCompletionChime(): void;
}

/** Chimes over one shared context, made on first use and again after it was closed. */
export function createChimes(resolveCtor: () => AudioContextCtor | null = defaultAudioContextCtor): Chimes {
  let context: AudioContext | null = null;

  const audio = (): AudioContext | null => {
    if (!context || context.state === "closed") {
      const Ctor = resolveCtor();
      if (!Ctor) return null;
      context = new Ctor();
    }
    if (context.state === "suspended") context.resume().catch(() => {});
    return context;
  };

  const play = (tones: readonly Tone[]) => {
    try {
      const ctx = audio();
      if (!ctx) return;
      const t = ctx.currentTime;
      for (const tone of tones) {
        const oscillator = ctx.createOscillator();
        const gain = ctx.createGain();
        oscillator.type = "sine";
        oscillator.frequency.setValueAtTime(tone.frequency, t + tone.from);
        if (tone.glide) oscillator.frequency.exponentialRampToValueAtTime(tone.glide.frequency, t + tone.glide.at);
        gain.gain.setValueAtTime(tone.gain, t + tone.from);
        gain.gain.exponentialRampToValueAtTime(FADED_GAIN, t + tone.fadeAt);
        oscillator.connect(gain);
        gain.connect(ctx.destination);
        oscillator.start(t + tone.from);
        oscillator.stop(t + tone.to);
      }
    } catch {
      // Sound is a courtesy: no audio device, a blocked context or a closed one plays nothing.
    }
  };

  return {
    playAlertChime: () => play(ALERT_TONES),
    playCompletionChime: () => play(COMPLETION_TONES),
  };
}

const pageChimes = createChimes();
export const playAlertChime = (): void => pageChimes.playAlertChime();
export const playCompletionChime = (): void => pageChimes.playCompletionChime();
