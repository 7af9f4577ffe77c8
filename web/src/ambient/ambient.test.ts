import { describe, expect, it } from "vitest";
import { AmbientSoundEngine, SILENT_GAIN } from "./AmbientSoundEngine";
import { blendLoop, fillNoise } from "./noise";
import { AMBIENT_STORAGE_KEY, readStoredAmbient } from "./storage";

// ---- a fake Web Audio graph that records what the engine schedules ----------------------------

class FakeParam {
  value: number;
  events: { op: string; value?: number; time: number }[] = [];
  connectedFrom: FakeNode[] = [];
  constructor(value = 0) {
    this.value = value;
  }
  setValueAtTime(value: number, time: number) {
    this.events.push({ op: "set", value, time });
    this.value = value;
  }
  linearRampToValueAtTime(value: number, time: number) {
    this.events.push({ op: "ramp", value, time });
  }
  cancelScheduledValues(time: number) {
    this.events.push({ op: "cancel", time });
  }
  /** The last ramp's target and end. */
  lastRamp() {
    return [...this.events].reverse().find((e) => e.op === "ramp");
  }
}

class FakeNode {
  outputs: unknown[] = [];
  disconnected = false;
  started = false;
  stopped = false;
  constructor(
    readonly ctx: FakeContext,
    readonly kind: string,
  ) {
    ctx.created.push(this);
  }
  connect(target: FakeNode | FakeParam) {
    this.outputs.push(target);
    if (target instanceof FakeParam) target.connectedFrom.push(this);
  }
  disconnect() {
    this.disconnected = true;
  }
  start() {
    this.started = true;
  }
  stop() {
    this.stopped = true;
  }
}

class FakeGain extends FakeNode {
  gain = new FakeParam(1);
}
class FakeFilter extends FakeNode {
  type = "lowpass";
  frequency = new FakeParam(350);
  Q = new FakeParam(1);
}
class FakeOscillator extends FakeNode {
  type = "sine";
  frequency = new FakeParam(440);
}
class FakeBufferSource extends FakeNode {
  buffer: { seconds: number } | null = null;
  loop = false;
}

class FakeContext {
  static made: FakeContext[] = [];
  created: FakeNode[] = [];
  currentTime = 10;
  sampleRate = 64;
  state = "suspended";
  resumed = 0;
  destination = { kind: "destination" };
  constructor() {
    FakeContext.made.push(this);
  }
  resume() {
    this.resumed++;
    this.state = "running";
    return Promise.resolve();
  }
  createGain() {
    return new FakeGain(this, "gain");
  }
  createBiquadFilter() {
    return new FakeFilter(this, "filter");
  }
  createOscillator() {
    return new FakeOscillator(this, "oscillator");
  }
  createBufferSource() {
    return new FakeBufferSource(this, "source");
  }
  createBuffer(channels: number, frames: number, rate: number) {
    const data = Array.from({ length: channels }, () => new Float32Array(frames));
    return { seconds: frames / rate, getChannelData: (c: number) => data[c] };
  }
  masters() {
    return this.created.filter((n): n is FakeGain => n instanceof FakeGain && n.outputs[0] === this.destination);
  }
  sources() {
    return this.created.filter((n) => n instanceof FakeBufferSource || n instanceof FakeOscillator);
  }
}

function memoryStorage(initial: Record<string, string> = {}): Storage {
  const data = new Map(Object.entries(initial));
  return {
    get length() {
      return data.size;
    },
    clear: () => data.clear(),
    getItem: (k) => data.get(k) ?? null,
    key: (i) => [...data.keys()][i] ?? null,
    removeItem: (k) => void data.delete(k),
    setItem: (k, v) => void data.set(k, String(v)),
  };
}

function setup(stored?: unknown) {
  FakeContext.made = [];
  const storage = memoryStorage(stored === undefined ? {} : { [AMBIENT_STORAGE_KEY]: JSON.stringify(stored) });
  const timers: { run: () => void; ms: number }[] = [];
  const engine = new AmbientSoundEngine({
    storage,
    resolveContext: () => FakeContext as unknown as new () => AudioContext,
    setTimer: (run, ms) => timers.push({ run, ms }),
  });
  const states: unknown[] = [];
  engine.subscribe((s) => states.push(s));
  const ctx = () => FakeContext.made[0];
  const stored_ = () => JSON.parse(storage.getItem(AMBIENT_STORAGE_KEY) ?? "null");
  return { engine, storage, timers, states, ctx, stored: stored_ };
}

describe("stored ambient choice", () => {
  it.each([
    [undefined, { kind: "off", volume: 0.45 }],
    [
      { kind: "ocean", volume: 3 },
      { kind: "off", volume: 1 },
    ],
    [
      { kind: "rain", volume: "0.8" },
      { kind: "rain", volume: 0.45 },
    ],
    [
      { kind: "forest", volume: 0.01 },
      { kind: "forest", volume: 0.05 },
    ],
    [
      { kind: "stream", volume: 0.6 },
      { kind: "stream", volume: 0.6 },
    ],
    ["not an object", { kind: "off", volume: 0.45 }],
  ])("reads %j as %j", (stored, expected) => {
    const storage = memoryStorage(stored === undefined ? {} : { [AMBIENT_STORAGE_KEY]: JSON.stringify(stored) });
    expect(readStoredAmbient(storage)).toEqual(expected);
  });

  it("reads broken JSON as the defaults", () => {
    expect(readStoredAmbient(memoryStorage({ [AMBIENT_STORAGE_KEY]: "{kind" }))).toEqual({ kind: "off", volume: 0.45 });
  });

  it("never resumes the stored sound: a new page starts off with the stored volume", () => {
    const { engine, ctx } = setup({ kind: "rain", volume: 0.7 });
    expect(engine.getState()).toEqual({ kind: "off", volume: 0.7, mutedByDnd: false });
    expect(ctx()).toBeUndefined();
  });
});

describe("ambient engine", () => {
  it("starts rain on the first choice with a 0.35 s fade-in to the level and stores the choice", () => {
    const { engine, ctx, stored, states } = setup({ kind: "off", volume: 0.5 });
    engine.setKind("rain");
    const c = ctx();
    expect(c.resumed).toBe(1);
    const [master] = c.masters();
    expect(master.gain.events[0]).toEqual({ op: "set", value: SILENT_GAIN, time: 10 });
    expect(master.gain.lastRamp()).toEqual({ op: "ramp", value: 0.19, time: 10.35 });
    const filters = c.created.filter((n): n is FakeFilter => n instanceof FakeFilter);
    expect(filters.map((f) => [f.type, f.frequency.value])).toEqual([
      ["highpass", 180],
      ["lowpass", 1650],
    ]);
    const source = c.sources()[0] as FakeBufferSource;
    expect(source.loop).toBe(true);
    expect(source.buffer?.seconds).toBe(7);
    expect(c.sources().every((s) => s.started)).toBe(true);
    expect(stored()).toEqual({ kind: "rain", volume: 0.5 });
    expect(states).toEqual([{ kind: "rain", volume: 0.5, mutedByDnd: false }]);
  });

  it("does not restart a sound chosen again", () => {
    const { engine, ctx, states } = setup();
    engine.setKind("rain");
    const count = ctx().created.length;
    engine.setKind("rain");
    expect(ctx().created.length).toBe(count);
    expect(states).toHaveLength(1);
  });

  it("fades the old sound out over 0.24 s while the new one fades in, then stops the old nodes", () => {
    const { engine, ctx, timers } = setup();
    engine.setKind("rain");
    const c = ctx();
    const oldNodes = [...c.created];
    const [rainMaster] = c.masters();
    c.currentTime = 20;
    engine.setKind("stream");
    expect(rainMaster.gain.lastRamp()).toEqual({ op: "ramp", value: SILENT_GAIN, time: 20.24 });
    const streamMaster = c.masters()[1];
    expect(streamMaster.gain.lastRamp()?.time).toBeCloseTo(20.35);
    // The stream's band-pass is swept by a 0.14 Hz sine through a gain of 240.
    const sweep = c.created.find((n): n is FakeOscillator => n instanceof FakeOscillator)!;
    expect(sweep.frequency.value).toBe(0.14);
    const depth = sweep.outputs[0] as FakeGain;
    expect(depth.gain.value).toBe(240);
    expect((depth.outputs[0] as FakeParam).connectedFrom).toContain(depth);

    expect(timers.map((t) => t.ms)).toEqual([280]);
    expect(oldNodes.some((n) => n.stopped || n.disconnected)).toBe(false);
    timers[0].run();
    expect(oldNodes.filter((n) => n.started).every((n) => n.stopped)).toBe(true);
    expect(oldNodes.every((n) => n.disconnected)).toBe(true);
    expect(c.created.filter((n) => !oldNodes.includes(n)).some((n) => n.stopped)).toBe(false);
  });

  it.each([
    [0.05, 0.019, 0.05],
    [1, 0.38, 1],
    [0.01, 0.019, 0.05],
    [7, 0.38, 1],
  ])("volume %s ramps the playing master to %s within 0.1 s and is stored as %s", (volume, level, kept) => {
    const { engine, ctx, stored } = setup();
    engine.setKind("forest");
    engine.setVolume(volume);
    const [master] = ctx().masters();
    const ramp = master.gain.lastRamp()!;
    expect(ramp.value).toBeCloseTo(level, 6);
    expect(ramp.time).toBeCloseTo(10.1);
    expect(stored().volume).toBe(kept);
  });

  it("mutes a playing sound for do-not-disturb in 0.2 s, keeps it running, and restores the level", () => {
    const { engine, ctx, states } = setup({ kind: "off", volume: 0.5 });
    engine.setKind("rain");
    const [master] = ctx().masters();
    engine.setDndSuppressed(true);
    expect(master.gain.lastRamp()).toEqual({ op: "ramp", value: SILENT_GAIN, time: 10.2 });
    expect(
      ctx()
        .sources()
        .some((s) => s.stopped),
    ).toBe(false);
    // A volume change while muted is stored and reported, but stays silent.
    engine.setVolume(0.8);
    expect(master.gain.lastRamp()?.value).toBe(SILENT_GAIN);
    expect(engine.getState()).toEqual({ kind: "rain", volume: 0.8, mutedByDnd: true });
    engine.setDndSuppressed(true);
    engine.setDndSuppressed(false);
    expect(master.gain.lastRamp()?.value).toBeCloseTo(0.304);
    expect(states.map((s) => (s as { mutedByDnd: boolean }).mutedByDnd)).toEqual([false, true, true, false]);
  });

  it("a sound started under do-not-disturb fades in to silence", () => {
    const { engine, ctx } = setup();
    engine.setDndSuppressed(true);
    expect(ctx()).toBeUndefined();
    engine.setKind("stream");
    expect(ctx().masters()[0].gain.lastRamp()?.value).toBe(SILENT_GAIN);
  });

  it("keeps its state without audio support and when the graph fails", () => {
    const silent = new AmbientSoundEngine({ storage: memoryStorage(), resolveContext: () => null });
    silent.setKind("rain");
    silent.setVolume(0.3);
    silent.setDndSuppressed(true);
    silent.setKind("off");
    expect(silent.getState()).toEqual({ kind: "off", volume: 0.3, mutedByDnd: true });

    class Broken extends FakeContext {
      createBiquadFilter(): FakeFilter {
        throw new Error("no filters here");
      }
    }
    const broken = new AmbientSoundEngine({
      storage: memoryStorage(),
      resolveContext: () => Broken as unknown as new () => AudioContext,
    });
    expect(() => broken.setKind("forest")).not.toThrow();
    expect(broken.getState().kind).toBe("forest");
    const made = FakeContext.made.at(-1)!;
    expect(made.created.filter((n) => n.started).length).toBe(0);
    expect(made.created.every((n) => n.disconnected)).toBe(true);
  });

  it("turning off fades out and stops; a listener removed hears nothing more", () => {
    const { engine, ctx, timers, states } = setup();
    const heard: unknown[] = [];
    const stop = engine.subscribe((s) => heard.push(s));
    engine.setKind("forest");
    stop();
    engine.setKind("off");
    expect(ctx().masters()[0].gain.lastRamp()?.value).toBe(SILENT_GAIN);
    timers[0].run();
    expect(
      ctx()
        .sources()
        .every((s) => s.stopped),
    ).toBe(true);
    expect(heard).toHaveLength(1);
    expect(states).toHaveLength(2);
  });
});

describe("noise", () => {
  it("keeps pink and brown noise bounded and blends the loop's tail into its head", () => {
    let seed = 1;
    const random = () => {
      seed = (seed * 16807) % 2147483647;
      return seed / 2147483647;
    };
    for (const colour of ["pink", "brown"] as const) {
      const data = new Float32Array(48000);
      fillNoise(data, colour, random);
      expect(Math.max(...data.map(Math.abs))).toBeLessThan(1);
      expect(data.some((v) => v !== 0)).toBe(true);
    }
    const ramp = new Float32Array(64).map((_, i) => i);
    blendLoop(ramp);
    // 64 frames: the last 8 blend from themselves towards the first 8.
    expect(Array.from(ramp.slice(56))).toEqual([56, 50, 44, 38, 32, 26, 20, 14]);
    expect(Array.from(ramp.slice(0, 56))).toEqual(Array.from({ length: 56 }, (_, i) => i));
  });
});
