import { describe, expect, it } from "vitest";
import { clipText } from "./clipText";

describe("clipText", () => {
  it.each([
    ["short", 10, "short"],
    ["exactly ten", 11, "exactly ten"],
    ["a longer text", 5, "a lo…"],
    // A pair of UTF-16 units is one character and is never cut in half.
    ["😀😀😀😀😀😀", 3, "😀😀…"],
    // A letter keeps its marks: 300 of them are still one character.
    [`a${"\u0301".repeat(300)}bcd`, 3, `a${"\u0301".repeat(300)}b…`],
    [`a${"\u0301".repeat(300)}`, 1, `a${"\u0301".repeat(300)}`],
  ])("clipText(%j, %i)", (text, max, clipped) => {
    expect(clipText(text, max)).toBe(clipped);
  });

  it("clips an agent's 100 KB title to the bound", () => {
    const clipped = clipText("x".repeat(100_000), 160);
    expect(Array.from(clipped)).toHaveLength(160);
    expect(clipped.endsWith("…")).toBe(true);
  });
});
