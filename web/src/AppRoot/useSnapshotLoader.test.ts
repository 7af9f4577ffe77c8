import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { BackendApi, type BackendApiClient } from "../lib/backendApi";
import type { Snapshot } from "../records";
import { testSnapshot } from "../testing/snapshots";
import { useSnapshotLoader } from "./useSnapshotLoader";

function snapshotOf(logicalToday: string): Snapshot {
  return testSnapshot({ logicalToday });
}

/** A command client whose snapshot requests the test answers one by one, in any order. */
function controlledApi() {
  const pending: { resolve: (s: Snapshot) => void; reject: (e: unknown) => void }[] = [];
  const api: BackendApiClient = {
    ...BackendApi,
    getSnapshot: () => new Promise<Snapshot>((resolve, reject) => pending.push({ resolve, reject })),
  };
  return { api, pending };
}

async function mountedWithFirstLoad() {
  const { api, pending } = controlledApi();
  const showError = vi.fn();
  const hook = renderHook(() => useSnapshotLoader(api, showError));
  await waitFor(() => expect(pending).toHaveLength(1));
  await act(async () => pending[0].resolve(snapshotOf("first")));
  return { hook, pending, showError };
}

describe("overlapping reloads", () => {
  it("never lets an older answer replace a newer one", async () => {
    const { hook, pending } = await mountedWithFirstLoad();
    let older: Promise<void> = Promise.resolve();
    let newer: Promise<void> = Promise.resolve();
    act(() => {
      older = hook.result.current.reload();
      newer = hook.result.current.reload();
    });
    await act(async () => {
      pending[2].resolve(snapshotOf("newer"));
      await newer;
    });
    await act(async () => {
      pending[1].resolve(snapshotOf("older"));
      await older;
    });
    expect(hook.result.current.snapshot?.logicalToday).toBe("newer");
    expect(hook.result.current.snapshotRef.current?.logicalToday).toBe("newer");
  });

  it("keeps a change the page made after a request started", async () => {
    const { hook, pending } = await mountedWithFirstLoad();
    let late: Promise<void> = Promise.resolve();
    act(() => {
      late = hook.result.current.reload();
    });
    act(() => hook.result.current.setSnapshot(snapshotOf("optimistic")));
    await act(async () => {
      pending[1].resolve(snapshotOf("stale"));
      await late;
    });
    expect(hook.result.current.snapshot?.logicalToday).toBe("optimistic");

    // The next request, started after the change, is shown again.
    act(() => void hook.result.current.reload());
    await act(async () => pending[2].resolve(snapshotOf("fresh")));
    expect(hook.result.current.snapshot?.logicalToday).toBe("fresh");
  });

  it("reports no error of an older request once a newer one has answered", async () => {
    const { hook, pending, showError } = await mountedWithFirstLoad();
    let older: Promise<void> = Promise.resolve();
    act(() => {
      older = hook.result.current.reload();
      void hook.result.current.reload();
    });
    await act(async () => pending[2].resolve(snapshotOf("newer")));
    await act(async () => {
      pending[1].reject("db lock poisoned");
      await older;
    });
    expect(showError).not.toHaveBeenCalled();
    expect(hook.result.current.snapshot?.logicalToday).toBe("newer");

    // The newest request's own failure is still shown, and the snapshot stays.
    act(() => void hook.result.current.reload());
    await act(async () => pending[3].reject("db lock poisoned"));
    expect(showError).toHaveBeenCalledWith("db lock poisoned");
    expect(hook.result.current.snapshot?.logicalToday).toBe("newer");
  });
});
