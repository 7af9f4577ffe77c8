import { describe, expect, it } from "vitest";
import { viewFromQuery } from "./App";

describe("viewFromQuery", () => {
  it.each([
    ["", "main"],
    ["?view=quick-capture", "quick-capture"],
    ["?view=reminder-popup&x=1", "reminder-popup"],
  ])("%s -> %s", (search, view) => {
    expect(viewFromQuery(search)).toBe(view);
  });
});
