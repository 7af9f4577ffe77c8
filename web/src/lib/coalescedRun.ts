// Runs of an asynchronous job that callers ask for in bursts (a snapshot reload per native
// event: an agent's batch of a thousand tasks sends a thousand events) share work: while one run
// is under way, every further ask waits for one common run that starts when it ends.
/**
 * Wraps `job` so that at most one run is under way and at most one more waits. Each caller's
 * promise settles with a run that started after its call, so what that run reads is at least as
 * new as the moment of the call.
 */
export function coalescedRun(job: () => Promise<void>): () => Promise<void> {
  let running: Promise<void> | null = null;
  let waiting: Promise<void> | null = null;
  const start = (): Promise<void> => {
    const run = job();
    running = run;
    const done = () => {
      if (running === run) running = null;
    };
    run.then(done, done);
    return run;
  };
  return () => {
    if (!running) return start();
    if (!waiting) {
      const next = () => {
        waiting = null;
        return start();
      };
      waiting = running.then(next, next);
    }
    return waiting;
  };
}
