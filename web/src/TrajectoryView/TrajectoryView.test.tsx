import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { testTask } from "../testing/tasks";
import TrajectoryView from "./TrajectoryView";

afterEach(cleanup);

const TODAY = "2025-03-07";
const doneAt = (id: string, date: string, time: string) =>
  testTask(id, {
    title: id,
    status: "completed",
    scheduledDate: date,
    completedAt: new Date(`${date}T${time}:00`).toISOString(),
  });

describe("TrajectoryView", () => {
  it("shows a quiet week with its empty texts", () => {
    render(<TrajectoryView tasks={[]} logicalToday={TODAY} locale="en" />);
    expect(screen.getByText("Today (3/7)")).toBeTruthy();
    expect(screen.getByText("A quiet day with no completed tasks")).toBeTruthy();
    expect(screen.getByText("Your completed milestones will gather here")).toBeTruthy();
    expect(screen.getByTestId("trajectory-rhythm").textContent).toBe("0d");
  });

  it("picks a day among the orbs, keeps it over the 30-day grid and falls back to the last day out of range", () => {
    const tasks = [doneAt("Ship", "2025-03-05", "10:00"), doneAt("Old", "2025-02-20", "10:00")];
    render(<TrajectoryView tasks={tasks} logicalToday={TODAY} locale="zh-CN" />);
    expect(screen.getByTestId("trajectory-completed").textContent).toBe("1 项");
    fireEvent.click(document.querySelector('[data-date="2025-03-05"]')!);
    expect(screen.getByTestId("trajectory-day").textContent).toContain("3/5 (周三)");
    expect(screen.getByTestId("trajectory-day").textContent).toContain("Ship");
    fireEvent.click(screen.getByText("近 30 天"));
    expect(screen.getByTestId("trajectory-completed").textContent).toBe("2 项");
    expect(screen.getByTestId("trajectory-day").textContent).toContain("3/5 (周三)");
    fireEvent.click(document.querySelector('[data-date="2025-02-20"]')!);
    fireEvent.click(screen.getByText("近 7 天"));
    expect(screen.getByTestId("trajectory-day").textContent).toContain("今天 (3/7)");
    expect(screen.getAllByTestId("trajectory-highlight")).toHaveLength(1);
  });
});
