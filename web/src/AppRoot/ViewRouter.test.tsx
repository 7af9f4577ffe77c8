import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import ViewRouter, { viewFromQuery } from "./ViewRouter";

// The windows' views are fetched lazily, and the first import of one (its icons and styles
// included) takes seconds on a busy machine: load them up front, so that the tests time the
// router, not the import.
beforeAll(
  () =>
    Promise.all([
      import("../ReminderPopupWindow/ReminderPopupWindow"),
      import("../QuickCaptureWindow/QuickCaptureWindow"),
      import("../CapsulePreviewWindow/CapsulePreviewWindow"),
    ]),
  30_000,
);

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
