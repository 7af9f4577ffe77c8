import { describe, expect, it } from "vitest";
import { createChimes } from "./chimes";

type Call = [string, ...number[]];

/** An audio context that records what the chimes schedule. */
function fakeAudio() {
  const made: FakeContext[] = [];
  class FakeContext {
    state: string = "running";
    currentTime = 2;
    destination = {};
    calls: Call[] = [];
    resumed = 0;
    constructor() {
      made.push(this);
    }
    resume() {
      this.resumed += 1;
      return Promise.reject(new Error("not allowed"));
    }
    private param(name: string) {
      return {
        setValueAtTime: (v: number, t: number) => this.calls.push([`${name}=`, v, t]),
        exponentialRampToValueAtTime: (v: number, t: number) => this.calls.push([`${name}~`, v, t]),
      };
    }
    createOscillator() {
      return {
        type: "",
        frequency: this.param("freq"),
        connect: () => {},
        start: (t: number) => this.calls.push(["start", t]),
        stop: (t: number) => this.calls.push(["stop", t]),
      };
    }
    createGain() {
      return { gain: this.param("gain"), connect: () => {} };
    }
  }
  return { made, Ctor: FakeContext as unknown as new () => AudioContext };
}

describe("chimes", () => {
  it("plays the alert tone and the two completion tones from the context's time", () => {
    const { made, Ctor } = fakeAudio();
    const chimes = createChimes(() => Ctor);
    chimes.playAlertChime();
    expect(made[0].calls).toEqual([
      ["freq=", 660, 2],
      ["freq~", 880, 2.14],
      ["gain=", 0.06, 2],
      ["gain~", 0.001, 2.35],
      ["start", 2],
      ["stop", 2.36],
    ]);
    made[0].calls = [];
    chimes.playCompletionChime();
    const calls = made[0].calls.map(([name, ...values]) => [name, ...values.map((v) => Math.round(v * 1000) / 1000)]);
    expect(calls).toEqual([
      ["freq=", 784, 2],
      ["freq~", 1046.5, 2.08],
      ["gain=", 0.045, 2],
      ["gain~", 0.001, 2.14],
      ["start", 2],
      ["stop", 2.15],
      ["freq=", 1318.5, 2.065],
      ["gain=", 0.04, 2.065],
      ["gain~", 0.001, 2.24],
      ["start", 2.065],
      ["stop", 2.25],
    ]);
    expect(made).toHaveLength(1);
  });

  it("resumes a suspended context, makes a new one after a close, and ignores every failure", () => {
    const { made, Ctor } = fakeAudio();
    const chimes = createChimes(() => Ctor);
    chimes.playAlertChime();
    made[0].state = "suspended";
    chimes.playAlertChime();
    expect(made[0].resumed).toBe(1);
    made[0].state = "closed";
    chimes.playAlertChime();
    expect(made).toHaveLength(2);

    expect(() => createChimes(() => null).playAlertChime()).not.toThrow();
    const Broken = function () {
      throw new Error("no audio device");
    } as unknown as new () => AudioContext;
    expect(() => createChimes(() => Broken).playCompletionChime()).not.toThrow();
  });
});
