import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { testTask } from "../testing/tasks";
import CalendarView, { type CalendarViewProps } from "./CalendarView";

afterEach(cleanup);

function renderCalendar(over: Partial<CalendarViewProps> = {}) {
  const props: CalendarViewProps = {
    tasks: [],
    logicalToday: "2025-03-07",
    locale: "en",
    onToggleComplete: vi.fn(),
    onRestoreTask: vi.fn(),
    onToggleFocus: vi.fn(),
    onQuickAddForDate: vi.fn(() => Promise.resolve()),
    ...over,
  };
  render(<CalendarView {...props} />);
  return props;
}

const day = (date: string) => document.querySelector(`[data-date="${date}"]`) as HTMLButtonElement;

describe("CalendarView", () => {
  it("adds a task for the chosen day with the chosen kind and clears the field", async () => {
    const props = renderCalendar();
    fireEvent.click(day("2025-03-12"));
    const input = screen.getByPlaceholderText("Add task for 03-12...");
    fireEvent.click(screen.getByTitle("Switch between start or due"));
    fireEvent.change(input, { target: { value: "  Pay rent  " } });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(props.onQuickAddForDate).toHaveBeenCalledWith("2025-03-12", "Pay rent", "due");
    await waitFor(() => expect((input as HTMLInputElement).value).toBe(""));
  });

  it("keeps the text when the add fails and ignores Enter while composing", async () => {
    const onQuickAddForDate = vi.fn(() => Promise.reject(new Error("no")));
    renderCalendar({ onQuickAddForDate, locale: "zh-CN" });
    const input = screen.getByPlaceholderText("为 03-07 添加事项...") as HTMLInputElement;
    fireEvent.change(input, { target: { value: "写周报" } });
    fireEvent.keyDown(input, { key: "Enter", keyCode: 229 });
    expect(onQuickAddForDate).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole("button", { name: "添加" }));
    await waitFor(() => expect(onQuickAddForDate).toHaveBeenCalledTimes(1));
    expect(input.value).toBe("写周报");
  });

  it("keeps the chosen day's sections when the month moves, and Today brings both back", () => {
    renderCalendar({ tasks: [testTask("plan", { title: "Plan", scheduledDate: "2025-03-12" })] });
    expect(screen.queryByText("Today")).toBeNull();
    fireEvent.click(day("2025-03-12"));
    fireEvent.click(screen.getByLabelText("Next month"));
    fireEvent.click(screen.getByLabelText("Next month"));
    expect(screen.getByTestId("calendar-heading").textContent).toBe("May 2025");
    expect(within(screen.getByTestId("calendar-section-start")).getByText("Plan")).toBeTruthy();
    fireEvent.click(screen.getByText("Today"));
    expect(screen.getByTestId("calendar-heading").textContent).toBe("Mar 2025");
    expect(screen.getByTestId("calendar-chosen").textContent).toBe("2025-03-07");
  });

  it("shows a past day as a record: an abandoned task with its tag and restore, a pending one unfinished", () => {
    const abandoned = testTask("gone", { title: "Gave up", status: "abandoned", scheduledDate: "2025-03-02" });
    const left = testTask("left", { title: "Left over", scheduledDate: "2025-03-02" });
    const props = renderCalendar({ tasks: [abandoned, left] });
    fireEvent.click(day("2025-03-02"));
    const unfinished = screen.getByTestId("calendar-section-unfinished");
    expect(
      within(unfinished)
        .getAllByTestId("calendar-row")
        .map((r) => r.textContent),
    ).toEqual([expect.stringContaining("Unfinished"), expect.stringContaining("Abandoned")]);
    expect(within(screen.getByTestId("calendar-section-completed")).getByText("No completed tasks")).toBeTruthy();
    fireEvent.click(within(unfinished).getByText("Restore"));
    expect(props.onRestoreTask).toHaveBeenCalledWith(abandoned);
  });

  it("previews a daily task on later days as a dashed row, not on its own day", () => {
    renderCalendar({ tasks: [testTask("d", { title: "Stretch", recurrence: "daily", scheduledDate: "2025-03-07" })] });
    expect(screen.queryByTestId("calendar-section-recurring")).toBeNull();
    fireEvent.click(day("2025-03-08"));
    expect(within(screen.getByTestId("calendar-section-recurring")).getByText("Daily")).toBeTruthy();
    expect(day("2025-03-08").querySelector('[data-dot="recurring"]')).not.toBeNull();
  });
});
