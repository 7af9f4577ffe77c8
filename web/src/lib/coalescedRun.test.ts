import { describe, expect, it } from "vitest";
import { coalescedRun } from "./coalescedRun";

/** A job whose runs the test ends one by one; `started` counts the runs begun. */
function controlledJob() {
  const ends: { resolve: () => void; reject: (e: unknown) => void }[] = [];
  const job = () => new Promise<void>((resolve, reject) => ends.push({ resolve, reject }));
  return { job, ends };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("coalescedRun", () => {
  it("runs a burst of asks as the run under way and one more run after it", async () => {
    const { job, ends } = controlledJob();
    const run = coalescedRun(job);
    const first = run();
    const later = Array.from({ length: 1000 }, () => run());
    expect(ends).toHaveLength(1);
    expect(new Set(later).size).toBe(1);

    let laterDone = false;
    void later[0].then(() => (laterDone = true));
    ends[0].resolve();
    await first;
    await settle();
    // The common run starts only once the first has ended, so it reads what the asks asked for.
    expect(ends).toHaveLength(2);
    expect(laterDone).toBe(false);
    ends[1].resolve();
    await later[0];
    expect(ends).toHaveLength(2);
  });

  it("starts at once again when nothing is under way, also after a failed run", async () => {
    const { job, ends } = controlledJob();
    const run = coalescedRun(job);
    const failing = run();
    const queued = run();
    ends[0].reject(new Error("db lock poisoned"));
    await expect(failing).rejects.toThrow("db lock poisoned");
    await settle();
    expect(ends).toHaveLength(2);
    ends[1].resolve();
    await queued;

    const alone = run();
    expect(ends).toHaveLength(3);
    ends[2].resolve();
    await alone;
  });
});
