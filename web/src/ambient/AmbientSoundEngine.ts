// The ambient-sound engine: rain, a stream or forest wind synthesised with Web Audio from looped
// noise, filters and slow oscillators. Presentation do-not-disturb silences a sound without
// stopping it. A machine without audio keeps the state and plays nothing; audio errors never
// reach the user.
import { createNoiseBuffer, type NoiseColour } from "./noise";
import { clampAmbientVolume, readStoredAmbient, writeStoredAmbient, type AmbientKind } from "./storage";

export interface AmbientState {
  kind: AmbientKind;
  volume: number;
  mutedByDnd: boolean;
}

export type AmbientListener = (state: AmbientState) => void;

type AudioContextCtor = new () => AudioContext;

export interface AmbientEngineOptions {
  storage?: Storage;
  /** The audio context class; none means this page cannot play. */
  resolveContext?: () => AudioContextCtor | null;
  setTimer?: (run: () => void, ms: number) => unknown;
}

/** The gain that stands for silence: a ramp cannot reach zero itself. */
export const SILENT_GAIN = 0.0001;
const LEVEL_SCALE = 0.38;
const FADE_IN_S = 0.35;
const FADE_OUT_S = 0.24;
const VOLUME_RAMP_S = 0.1;
const DND_RAMP_S = 0.2;
/** Old sources stop once their fade is over. */
const RELEASE_MS = 280;

function defaultContextCtor(): AudioContextCtor | null {
  if (typeof window === "undefined") return null;
  const w = window as unknown as { AudioContext?: AudioContextCtor; webkitAudioContext?: AudioContextCtor };
  return w.AudioContext ?? w.webkitAudioContext ?? null;
}

/** The master level of a playing sound. */
export function ambientLevel(volume: number, mutedByDnd: boolean): number {
  return mutedByDnd ? SILENT_GAIN : Math.max(SILENT_GAIN, volume * LEVEL_SCALE);
}

function rampTo(param: AudioParam, now: number, target: number, seconds: number): void {
  param.cancelScheduledValues(now);
  param.setValueAtTime(Math.max(SILENT_GAIN, param.value), now);
  param.linearRampToValueAtTime(target, now + seconds);
}

export class AmbientSoundEngine {
  private state: AmbientState;
  private readonly listeners = new Set<AmbientListener>();
  private readonly storage: Storage | undefined;
  private readonly resolveContext: () => AudioContextCtor | null;
  private readonly setTimer: (run: () => void, ms: number) => unknown;
  private context: AudioContext | null = null;
  private master: GainNode | null = null;
  private nodes: AudioNode[] = [];
  private sources: AudioScheduledSourceNode[] = [];

  constructor(options: AmbientEngineOptions = {}) {
    this.storage = options.storage;
    this.resolveContext = options.resolveContext ?? defaultContextCtor;
    this.setTimer = options.setTimer ?? ((run, ms) => setTimeout(run, ms));
    const stored = readStoredAmbient(options.storage);
    // The stored kind is not resumed: a sound starts only when the user chooses it.
    this.state = { kind: "off", volume: stored.volume, mutedByDnd: false };
  }

  getState(): AmbientState {
    return { ...this.state };
  }

  subscribe(listener: AmbientListener): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  setKind(kind: AmbientKind): void {
    if (kind === this.state.kind) return;
    this.state = { ...this.state, kind };
    this.store();
    if (kind === "off") this.stopCurrent();
    else this.start(kind);
    this.notify();
  }

  setVolume(value: number): void {
    const volume = clampAmbientVolume(Number.isFinite(value) ? value : this.state.volume);
    this.state = { ...this.state, volume };
    this.store();
    if (this.master && this.context && !this.state.mutedByDnd) {
      this.guard(() => rampTo(this.master!.gain, this.context!.currentTime, this.level(), VOLUME_RAMP_S));
    }
    this.notify();
  }

  setDndSuppressed(flag: boolean): void {
    if (flag === this.state.mutedByDnd) return;
    this.state = { ...this.state, mutedByDnd: flag };
    if (this.master && this.context) {
      this.guard(() => rampTo(this.master!.gain, this.context!.currentTime, this.level(), DND_RAMP_S));
    }
    this.notify();
  }

  private level(): number {
    return ambientLevel(this.state.volume, this.state.mutedByDnd);
  }

  private store(): void {
    writeStoredAmbient({ kind: this.state.kind, volume: this.state.volume }, this.storage);
  }

  private notify(): void {
    for (const listener of [...this.listeners]) listener(this.getState());
  }

  private guard(run: () => void): void {
    try {
      run();
    } catch {
      // Audio trouble only costs the sound.
    }
  }

  private audio(): AudioContext | null {
    try {
      if (!this.context || this.context.state === "closed") {
        const Ctor = this.resolveContext();
        if (!Ctor) return null;
        this.context = new Ctor();
      }
      if (this.context.state === "suspended") this.context.resume().catch(() => {});
      return this.context;
    } catch {
      this.context = null;
      return null;
    }
  }

  private start(kind: Exclude<AmbientKind, "off">): void {
    this.stopCurrent();
    const context = this.audio();
    if (!context) return;
    const nodes: AudioNode[] = [];
    const sources: AudioScheduledSourceNode[] = [];
    try {
      const now = context.currentTime;
      const master = context.createGain();
      nodes.push(master);
      master.gain.setValueAtTime(SILENT_GAIN, now);
      master.gain.linearRampToValueAtTime(this.level(), now + FADE_IN_S);
      master.connect(context.destination);

      const noise = (colour: NoiseColour, seconds: number) => {
        const source = context.createBufferSource();
        source.buffer = createNoiseBuffer(context, colour, seconds);
        source.loop = true;
        nodes.push(source);
        sources.push(source);
        return source;
      };
      const filter = (type: BiquadFilterType, frequency: number, q?: number) => {
        const node = context.createBiquadFilter();
        node.type = type;
        node.frequency.value = frequency;
        if (q !== undefined) node.Q.value = q;
        nodes.push(node);
        return node;
      };
      const gain = (value: number) => {
        const node = context.createGain();
        node.gain.value = value;
        nodes.push(node);
        return node;
      };
      /** A slow sine that sweeps `target` by about ±depth. */
      const sweep = (frequency: number, depth: number, target: AudioParam) => {
        const lfo = context.createOscillator();
        lfo.type = "sine";
        lfo.frequency.value = frequency;
        const amount = gain(depth);
        lfo.connect(amount);
        amount.connect(target);
        nodes.push(lfo);
        sources.push(lfo);
      };

      if (kind === "rain") {
        const highPass = filter("highpass", 180);
        const lowPass = filter("lowpass", 1650, 0.6);
        noise("pink", 7).connect(highPass);
        highPass.connect(lowPass);
        lowPass.connect(master);
      } else if (kind === "stream") {
        const body = filter("lowpass", 620);
        noise("brown", 8).connect(body);
        body.connect(master);
        const ripple = filter("bandpass", 920, 1.4);
        const rippleGain = gain(0.45);
        noise("pink", 6).connect(ripple);
        ripple.connect(rippleGain);
        rippleGain.connect(master);
        sweep(0.14, 240, ripple.frequency);
      } else {
        const wind = filter("lowpass", 380, 0.9);
        noise("brown", 9).connect(wind);
        wind.connect(master);
        sweep(0.08, 140, wind.frequency);
      }
      for (const source of sources) source.start();
      this.master = master;
      this.nodes = nodes;
      this.sources = sources;
    } catch {
      this.release(sources, nodes);
    }
  }

  /** Lets go of the current sound at once, fading it out before its sources stop. */
  private stopCurrent(): void {
    const master = this.master;
    const nodes = this.nodes;
    const sources = this.sources;
    this.master = null;
    this.nodes = [];
    this.sources = [];
    const context = this.context;
    if (context && master) {
      this.guard(() => rampTo(master.gain, context.currentTime, SILENT_GAIN, FADE_OUT_S));
      this.setTimer(() => this.release(sources, nodes), RELEASE_MS);
    } else {
      this.release(sources, []);
    }
  }

  private release(sources: AudioScheduledSourceNode[], nodes: AudioNode[]): void {
    for (const source of sources) this.guard(() => source.stop());
    for (const node of nodes) this.guard(() => node.disconnect());
  }
}
