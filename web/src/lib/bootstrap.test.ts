import { afterEach, describe, expect, it } from "vitest";
import { bootstrapPage, detectPlatform, isReloadKey } from "./bootstrap";

afterEach(() => {
  delete (window as unknown as { __ORVANE__?: unknown }).__ORVANE__;
  const root = document.documentElement;
  delete root.dataset.platform;
  delete root.dataset.runtime;
  delete root.dataset.reducedEffects;
});

describe("bootstrap", () => {
  it.each([
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "Win32", "windows"],
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7)", "MacIntel", "macos"],
    ["Mozilla/5.0 (X11; Linux x86_64)", "Linux x86_64", "other"],
    // "darwin" holds "win": the windows test comes first, as on the native side.
    ["Mozilla/5.0 (Darwin)", "Mac", "windows"],
  ])("%s on %s is %s", (ua, platform, expected) => {
    expect(detectPlatform(ua, platform)).toBe(expected);
  });

  it.each([
    [{ key: "F5", ctrlKey: false, metaKey: false }, true],
    [{ key: "R", ctrlKey: true, metaKey: false }, true],
    [{ key: "r", ctrlKey: false, metaKey: true }, true],
    [{ key: "r", ctrlKey: false, metaKey: false }, false],
  ])("reload key %o -> %s", (event, expected) => {
    expect(isReloadKey(event)).toBe(expected);
  });

  it("marks a browser page, suppresses the context menu outside text fields", () => {
    bootstrapPage(window);
    const root = document.documentElement;
    expect(root.dataset.runtime).toBe("browser");
    const div = document.createElement("div");
    const input = document.createElement("input");
    document.body.append(div, input);
    const onDiv = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    const onInput = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    div.dispatchEvent(onDiv);
    input.dispatchEvent(onInput);
    expect(onDiv.defaultPrevented).toBe(true);
    expect(onInput.defaultPrevented).toBe(false);
    div.remove();
    input.remove();
  });

  it("inside the shell never marks reduced effects and blocks reload keys", () => {
    (window as unknown as { __ORVANE__?: unknown }).__ORVANE__ = {};
    window.history.replaceState(null, "", "/?lite=1");
    bootstrapPage(window);
    expect(document.documentElement.dataset.runtime).toBe("native");
    expect(document.documentElement.dataset.reducedEffects).toBeUndefined();
    const f5 = new KeyboardEvent("keydown", { key: "F5", cancelable: true });
    window.dispatchEvent(f5);
    expect(f5.defaultPrevented).toBe(true);
    window.history.replaceState(null, "", "/");
  });

  it("marks reduced effects in a browser asked for the lite page", () => {
    window.history.replaceState(null, "", "/?lite=1");
    bootstrapPage(window);
    expect(document.documentElement.dataset.reducedEffects).toBe("true");
    window.history.replaceState(null, "", "/");
  });
});
