import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CapsulePreviewPayload } from "../records";
import { installFakeShell, type FakeShell } from "../testing/fakeShell";
import CapsulePreviewWindow, { previewIsChinese, previewOpacity, previewSize } from "./CapsulePreviewWindow";

let shell: FakeShell;

async function advance(ms = 0) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

function payload(over: Partial<CapsulePreviewPayload> = {}): CapsulePreviewPayload {
  return { kind: "size", capsuleSize: "standard", dockEdge: "none", opacity: 0.84, locale: "en", runId: 1, ...over };
}

async function open(stored: CapsulePreviewPayload | null) {
  shell = installFakeShell({ get_capsule_preview: () => stored, hide_capsule_preview: () => null }, "capsule-preview");
  render(<CapsulePreviewWindow />);
  await advance(0);
}

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  shell?.remove();
  vi.useRealTimers();
});

describe("the preview's derived values", () => {
  it.each([
    ["compact", 30, "Compact · 240×30"],
    ["large", 40, "Large · 340×40"],
    ["huge", 34, "Standard · 280×34"],
  ])("size %s", (size, height, label) => {
    expect(previewSize(size)).toMatchObject({ height, en: label });
  });

  it.each([
    [0.3, 0.55],
    [0, 0.84],
    [undefined, 0.84],
    [1.4, 1],
    [0.7, 0.7],
  ])("opacity %s draws %s", (value, drawn) => expect(previewOpacity(value as number)).toBe(drawn));

  it.each([
    ["zh-TW", true],
    ["en-US", false],
    [null, true],
  ])("locale %s is Chinese: %s", (locale, zh) => expect(previewIsChinese(locale)).toBe(zh));
});

describe("the preview scenes", () => {
  it("plays a size scene from the stored payload and hides the window after 3.4 s", async () => {
    await open(payload({ capsuleSize: "huge", locale: null }));
    expect(screen.getByTestId("capsule-preview-pill").textContent).toContain("青屿待办时间胶囊 · 标准 · 280×34");
    await advance(3199);
    expect(screen.getByTestId("capsule-preview").className).not.toContain("ov-preview-exit");
    await advance(1);
    expect(screen.getByTestId("capsule-preview").className).toContain("ov-preview-exit");
    expect(shell.count("hide_capsule_preview")).toBe(0);
    await advance(200);
    expect(shell.count("hide_capsule_preview")).toBe(1);
  });

  it("restarts the scene on a second request", async () => {
    await open(payload());
    await advance(2000);
    act(() => shell.dispatch("capsule-preview-data", payload({ runId: 2, capsuleSize: "large" })));
    expect(screen.getByTestId("capsule-preview-pill").textContent).toContain("Large · 340×40");
    await advance(3399);
    expect(shell.count("hide_capsule_preview")).toBe(0);
    await advance(1);
    expect(shell.count("hide_capsule_preview")).toBe(1);
  });

  it("plays an edge peek: the bar, the capsule with its care card, the bar again, then hides", async () => {
    await open(null);
    expect(screen.queryByTestId("capsule-preview-pill")).toBeNull();
    act(() => shell.dispatch("capsule-preview-data", payload({ kind: "edge_peek", dockEdge: "none" })));
    expect(screen.getByTestId("capsule-preview-edge").dataset.edge).toBe("left");
    await advance(500);
    expect(screen.getByTestId("capsule-preview-pill").textContent).toContain("Focusing current task");
    expect(screen.getByTestId("capsule-preview-care").textContent).toContain(
      "Just peeking in — hydrate & rest your eyes",
    );
    await advance(5000);
    expect(screen.getByTestId("capsule-preview-edge")).toBeTruthy();
    await advance(550);
    expect(screen.getByTestId("capsule-preview").className).toContain("ov-preview-exit");
    await advance(199);
    expect(shell.count("hide_capsule_preview")).toBe(0);
    await advance(1);
    expect(shell.count("hide_capsule_preview")).toBe(1);
  });

  it("draws the glass at the clamped opacity and marks the dock edge", async () => {
    await open(payload({ opacity: 0.3, dockEdge: "right" }));
    const pill = screen.getByTestId("capsule-preview-pill");
    expect(pill.style.background).toContain("0.55");
    expect(pill.dataset.dockEdge).toBe("right");
  });
});
