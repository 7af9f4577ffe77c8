import { act, cleanup, render, screen } from "@testing-library/react";
import { Suspense } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { hostedPart } from "./hostedParts";

afterEach(cleanup);

function Dialog({ label }: { label: string }) {
  return <p>{label}</p>;
}

describe("hosted parts", () => {
  it("suspend on first use while on their way, then render at once", async () => {
    let arrive: (module: { default: typeof Dialog }) => void = () => {};
    const part = hostedPart(() => new Promise((resolve) => (arrive = resolve)));
    const first = render(
      <Suspense fallback={<span>waiting</span>}>
        <part.Part label="one" />
      </Suspense>,
    );
    expect(screen.getByText("waiting")).toBeTruthy();
    await act(async () => arrive({ default: Dialog }));
    expect(screen.getByText("one")).toBeTruthy();
    first.unmount();

    // Fetched now: no Suspense boundary is needed, so the next opening shows in the same frame.
    render(<part.Part label="two" />);
    expect(screen.getByText("two")).toBeTruthy();
  });

  it("are ready without suspending after the idle preload", async () => {
    const part = hostedPart(() => Promise.resolve({ default: Dialog }));
    await part.preload();
    render(<part.Part label="preloaded" />);
    expect(screen.getByText("preloaded")).toBeTruthy();
  });
});
