import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import ViewRouter, { viewFromQuery } from "./ViewRouter";

afterEach(() => {
  cleanup();
  window.history.replaceState(null, "", "/");
});

describe("view router", () => {
  it.each([
    ["", "main"],
    ["?view=quick-capture", "quick-capture"],
    ["?view=reminder-popup&x=1", "reminder-popup"],
    ["?view=capsule-preview", "capsule-preview"],
    ["?view=main", "main"],
    ["?view=REMINDER-POPUP", "main"],
  ])("%s -> %s", (search, view) => {
    expect(viewFromQuery(search)).toBe(view);
  });

  it("never shows the root component in the reminder popup", async () => {
    window.history.replaceState(null, "", "/?view=reminder-popup");
    render(<ViewRouter />);
    expect(await screen.findByTestId("reminder-page")).toBeTruthy();
    expect(screen.queryByText(/Loading|正在加载/)).toBeNull();
  });

  it("shows the root component without a view", () => {
    render(<ViewRouter />);
    expect(screen.getByRole("status").textContent).toMatch(/Loading Velloran|正在加载青屿待办/);
  });
});
