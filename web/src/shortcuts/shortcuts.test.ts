import { describe, expect, it } from "vitest";
import { defaultShortcuts, formatShortcut, isMacPlatform, recordShortcut, type ShortcutKeyEvent } from "./shortcuts";

const press = (code: string, held: Partial<ShortcutKeyEvent> = {}): ShortcutKeyEvent => ({
  code,
  altKey: false,
  ctrlKey: false,
  metaKey: false,
  shiftKey: false,
  ...held,
});

describe("recordShortcut", () => {
  it.each([
    [press("KeyA", { shiftKey: true }), null],
    [press("KeyA"), null],
    [press("KeyA", { ctrlKey: true, altKey: true, shiftKey: true }), "Control+Alt+Shift+KeyA"],
    [press("KeyK", { metaKey: true, ctrlKey: true, altKey: true, shiftKey: true }), "Super+Control+Alt+Shift+KeyK"],
    [press("Space", { altKey: true }), "Alt+Space"],
    [press("Digit1", { altKey: true }), "Alt+Digit1"],
    [press("F12", { ctrlKey: true }), "Control+F12"],
    [press("Backquote", { metaKey: true }), "Super+Backquote"],
    [press("NumpadAdd", { ctrlKey: true }), null],
    [press("F13", { ctrlKey: true }), null],
    [press("ControlLeft", { ctrlKey: true }), null],
    [press("AltRight", { altKey: true }), null],
  ])("%j -> %j", (event, expected) => {
    expect(recordShortcut(event)).toBe(expected);
  });
});

describe("formatShortcut", () => {
  it.each([
    ["Control+Shift+KeyK", {}, "Ctrl + Shift + K"],
    ["Control+Shift+KeyK", { compact: true }, "Ctrl+Shift+K"],
    ["Control+Shift+KeyK", { mac: true }, "⌃⇧K"],
    ["Alt+Digit1", {}, "Alt + 1"],
    ["Super+Space", {}, "Win + Space"],
    ["Cmd+Option+L", { mac: true }, "⌘⌥L"],
    [" Alt + M ", { compact: true }, "Alt+M"],
    ["Ctrl++F5", {}, "Ctrl + F5"],
    ["", {}, ""],
  ])("%j %j -> %j", (text, options, expected) => {
    expect(formatShortcut(text, { mac: false, ...options })).toBe(expected);
  });

  it("formats the defaults", () => {
    expect(Object.values(defaultShortcuts).map((s) => formatShortcut(s, { mac: false }))).toEqual([
      "Alt + Space",
      "Alt + L",
      "Alt + M",
    ]);
  });
});

describe("isMacPlatform", () => {
  it.each([
    [{ platform: "MacIntel", userAgent: "" }, true],
    [{ platform: "iPhone", userAgent: "" }, true],
    [{ platform: "Linux x86_64", userAgent: "Mozilla/5.0 (Macintosh)" }, false],
    [{ platform: "", userAgent: "Mozilla/5.0 (iPad; CPU OS 17_0)" }, true],
    [{ platform: "", userAgent: "Mozilla/5.0 (X11; Linux x86_64)" }, false],
    [{ platform: "Win32", userAgent: "" }, false],
  ])("%j -> %s", (nav, expected) => {
    expect(isMacPlatform(nav)).toBe(expected);
  });
});
