// Looped noise for the ambient sounds, made in the page: pink noise for rain and the stream's
// ripples, brown noise for running water and wind.

export type NoiseColour = "pink" | "brown";

/** Fills one channel with noise of the colour from uniform random numbers in -1..1. */
export function fillNoise(channel: Float32Array, colour: NoiseColour, random: () => number = Math.random): void {
  if (colour === "brown") {
    let last = 0;
    for (let i = 0; i < channel.length; i++) {
      const white = random() * 2 - 1;
      last = (last + 0.02 * white) / 1.02;
      channel[i] = last * 2.2;
    }
    return;
  }
  // Paul Kellet's refined filter: six one-pole stages plus a direct term.
  let b0 = 0;
  let b1 = 0;
  let b2 = 0;
  let b3 = 0;
  let b4 = 0;
  let b5 = 0;
  let b6 = 0;
  for (let i = 0; i < channel.length; i++) {
    const white = random() * 2 - 1;
    b0 = 0.99886 * b0 + white * 0.0555179;
    b1 = 0.99332 * b1 + white * 0.0750759;
    b2 = 0.969 * b2 + white * 0.153852;
    b3 = 0.8665 * b3 + white * 0.3104856;
    b4 = 0.55 * b4 + white * 0.5329522;
    b5 = -0.7616 * b5 - white * 0.016898;
    channel[i] = (b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362) * 0.055;
    b6 = white * 0.115926;
  }
}

/** Cross-fades the loop's tail into its head, so the jump from the end to the start has no click. */
export function blendLoop(channel: Float32Array): void {
  const frames = channel.length;
  const span = Math.min(2048, Math.floor(frames / 8));
  for (let i = 0; i < span; i++) {
    const t = i / span;
    const at = frames - span + i;
    channel[at] = channel[at] * (1 - t) + channel[i] * t;
  }
}

export interface NoiseBufferContext {
  sampleRate: number;
  createBuffer(channels: number, frames: number, sampleRate: number): { getChannelData(channel: number): Float32Array };
}

/** A two-channel buffer of `seconds` of noise, each channel drawn on its own. */
export function createNoiseBuffer<C extends NoiseBufferContext>(
  context: C,
  colour: NoiseColour,
  seconds = 6,
): ReturnType<C["createBuffer"]> {
  const frames = Math.max(1, Math.floor(context.sampleRate * seconds));
  const buffer = context.createBuffer(2, frames, context.sampleRate) as ReturnType<C["createBuffer"]>;
  for (let channel = 0; channel < 2; channel++) {
    const data = buffer.getChannelData(channel);
    fillNoise(data, colour);
    blendLoop(data);
  }
  return buffer;
}
