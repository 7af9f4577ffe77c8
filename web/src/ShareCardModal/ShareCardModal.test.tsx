import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeShell, type CommandAnswers, type FakeShell } from "../testing/fakeShell";
import type { ShareCardData } from "../TrajectoryView/trajectoryFigures";
import ShareCardModal from "./ShareCardModal";

const data: ShareCardData = {
  rangeDays: 30,
  logicalToday: "2025-03-07",
  locale: "en",
  totalFocusedSec: 5400,
  totalCompleted: 2,
  totalSubtasksDone: 0,
  highPriorityDone: 0,
  activeDays: 2,
  streakDays: 1,
  peakWindowLabel: null,
  peakWindowRange: null,
  echoInsight: "",
  buckets: [],
  highlights: [{ title: "Ship the beta", dateLabel: "Today", focusedSec: 0, priority: "P2" }],
};

let shell: FakeShell | null = null;

beforeEach(() => {
  // The test page has no canvas: a poster becomes three fixed bytes.
  vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockReturnValue(null);
  vi.spyOn(HTMLCanvasElement.prototype, "toDataURL").mockReturnValue("data:image/png;base64,iVBO");
  vi.spyOn(HTMLCanvasElement.prototype, "toBlob").mockImplementation(function (callback: BlobCallback) {
    callback(new Blob([new Uint8Array([137, 80, 78])], { type: "image/png" }));
  });
});

afterEach(() => {
  cleanup();
  shell?.remove();
  shell = null;
  vi.restoreAllMocks();
});

function open(answers: CommandAnswers) {
  shell = installFakeShell(answers);
  const onClose = vi.fn();
  render(<ShareCardModal data={data} onClose={onClose} />);
  return onClose;
}

describe("ShareCardModal", () => {
  it("saves the poster through the bridge with the layout's name and shows the outcome", async () => {
    open({ save_share_image: () => "/home/u/Pictures/echo.png" });
    await screen.findByAltText("Islet Echo share card preview");
    fireEvent.click(screen.getByRole("button", { name: /Desktop 16:9/ }));
    fireEvent.click(screen.getByRole("button", { name: "Save PNG" }));
    await screen.findByText("Saved PNG");
    const call = shell!.calls.find((c) => c.cmd === "save_share_image")!;
    expect(call.args).toEqual({ bytesBase64: "iVBO", defaultName: "Velloran-Echo-30d-desktop-2025-03-07.png" });
  });

  it.each([
    { name: "a cancelled dialog shows nothing", answer: () => null, shown: null },
    {
      name: "a failed save shows the failure",
      answer: () => {
        throw new Error("write share image: denied");
      },
      shown: "Save Failed",
    },
  ])("$name", async ({ answer, shown }) => {
    open({ save_share_image: answer });
    fireEvent.click(screen.getByRole("button", { name: "Save PNG" }));
    await waitFor(() => expect(shell!.count("save_share_image")).toBe(1));
    await waitFor(() =>
      expect((screen.getByRole("button", { name: /Save|Saved/ }) as HTMLButtonElement).disabled).toBe(false),
    );
    if (shown) expect(screen.getByText(shown)).toBeTruthy();
    else expect(screen.getByRole("button", { name: "Save PNG" })).toBeTruthy();
  });

  it("hides the title from the caption in private mode and closes on Escape and the backdrop", () => {
    const onClose = open({});
    expect(screen.getByTestId("share-caption").textContent).toContain("Ship the beta");
    fireEvent.click(screen.getByRole("button", { name: "Private" }));
    expect(screen.getByTestId("share-caption").textContent).not.toContain("Ship the beta");
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.click(screen.getByTestId("share-backdrop"));
    fireEvent.click(screen.getByRole("dialog"));
    expect(onClose).toHaveBeenCalledTimes(2);
  });
});
