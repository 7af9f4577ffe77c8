import { describe, expect, it } from "vitest";
import { classifyClipboard, cutAtCodePoint } from "./clipboard";

const isWellFormed = (text: string) =>
  !/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/.test(text);

describe("classifyClipboard", () => {
  it.each([
    ["five!", null],
    ["   abcde   ", null],
    ["just one ordinary line", null],
    ["https://example.com/a?b=c", { kind: "url", preview: "https://example.com/a?b=c" }],
    ["HTTP://EXAMPLE.COM/x", { kind: "url" }],
    ["see https://example.com", null],
    ["TypeError: x is undefined", { kind: "error", preview: "TypeError: x is undefined" }],
    ["Build FAIL today", { kind: "error" }],
    ["FAILED is one word", null],
    ["npm ERR! code 1", { kind: "error" }],
    ["thrown at main.rs:42", { kind: "error" }],
    ["\n  first line  \n\n second line\r\n", { kind: "error", preview: "first line" }],
  ])("%j", (text, expected) => {
    const result = classifyClipboard(text);
    if (expected === null) expect(result).toBeNull();
    else expect(result).toMatchObject(expected);
  });

  it("cuts long addresses, error lines and contents with an ellipsis", () => {
    const url = `https://example.com/${"a".repeat(60)}`;
    const asUrl = classifyClipboard(url)!;
    expect(asUrl.preview).toBe(`${url.slice(0, 49)}…`);
    expect(asUrl.content).toBe(url);

    const line = `Error: ${"x".repeat(60)}`;
    expect(classifyClipboard(line)!.preview).toBe(`${line.slice(0, 45)}…`);
    expect(classifyClipboard(`Error: ${"x".repeat(41)}`)!.preview).toHaveLength(48);

    const long = `Traceback\n${"y".repeat(2000)}`;
    const asError = classifyClipboard(long)!;
    expect(asError.content).toHaveLength(1501);
    expect(asError.content.endsWith("…")).toBe(true);
  });

  it("never cuts an emoji in half", () => {
    // The 49th and 50th code units are one emoji: the preview stops before it.
    const url = `https://x.io/${"a".repeat(35)}😀${"b".repeat(20)}`;
    expect(url.charCodeAt(48)).toBeGreaterThanOrEqual(0xd800);
    const preview = classifyClipboard(url)!.preview;
    expect(preview).toBe(`${url.slice(0, 48)}…`);
    expect(isWellFormed(preview)).toBe(true);

    const error = `Error: ${"e".repeat(37)}🔥🔥 tail of the line`;
    expect(isWellFormed(classifyClipboard(error)!.preview)).toBe(true);

    const body = `panic: boom\n${"😀".repeat(800)}`;
    const content = classifyClipboard(body)!.content;
    expect(isWellFormed(content)).toBe(true);
    expect(content.length).toBeLessThanOrEqual(1501);
  });
});

describe("cutAtCodePoint", () => {
  it.each([
    ["abcdef", 3, "abc"],
    ["ab", 5, "ab"],
    ["a😀b", 2, "a"],
    ["a😀b", 3, "a😀"],
  ])("%s to %i", (text, units, expected) => {
    expect(cutAtCodePoint(text, units)).toBe(expected);
  });
});
