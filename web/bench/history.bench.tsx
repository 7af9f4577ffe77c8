// The calendar and the journey tab with 10,000 tasks of history: the derivations alone, and a
// reload (a fresh list of the same tasks) of each rendered view.
import { act } from "react";
import { createRoot } from "react-dom/client";
import { bench, describe } from "vitest";
import type { Task } from "../src/records";
import { testTask } from "../src/testing/tasks";
import { addDaysToDate } from "../src/lib/dates";
import CalendarView from "../src/CalendarView/CalendarView";
import { buildDayIndex, monthCells, monthProjections } from "../src/CalendarView/calendarIndex";
import TrajectoryView from "../src/TrajectoryView/TrajectoryView";
import { computeTrajectory } from "../src/TrajectoryView/trajectoryFigures";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
const TODAY = "2025-03-07";

function history(count: number): Task[] {
  return Array.from({ length: count }, (_, i) => {
    const day = addDaysToDate(TODAY, -(i % 400) + 30);
    const done = i % 3 === 0;
    return testTask(`t${i}`, {
      title: `Task ${i % 1500}`,
      scheduledDate: day,
      status: done ? "completed" : i % 17 === 0 ? "abandoned" : "pending",
      completedAt: done ? `${day}T10:${String(i % 60).padStart(2, "0")}:00.000Z` : null,
      startAt: i % 5 === 0 ? `${day}T08:00:00.000Z` : null,
      dueAt: i % 7 === 0 ? `${addDaysToDate(day, 2)}T17:00:00.000Z` : null,
      recurrence: i % 50 === 0 ? "daily" : i % 71 === 0 ? "weekly" : null,
      actualSec: (i % 9) * 300,
    });
  });
}

const tasks = history(10_000);
const noop = () => {};

function mounted(render: (list: Task[]) => React.ReactElement) {
  const host = document.createElement("div");
  document.body.append(host);
  const root = createRoot(host);
  act(() => root.render(render(tasks)));
  return () => act(() => root.render(render([...tasks])));
}

describe("10,000 tasks of history", () => {
  bench("calendar derivations (index, month, projections)", () => {
    buildDayIndex(tasks);
    monthProjections(tasks, monthCells(2025, 3));
  });
  bench("trajectory figures, 30 days", () => {
    computeTrajectory({ tasks, logicalToday: TODAY, rangeDays: 30 }, "en");
  });
  const calendarReload = mounted((list) => (
    <CalendarView
      tasks={list}
      logicalToday={TODAY}
      locale="en"
      onToggleComplete={noop}
      onToggleFocus={noop}
      onQuickAddForDate={noop}
    />
  ));
  bench("calendar view reload", calendarReload);
  const trajectoryReload = mounted((list) => <TrajectoryView tasks={list} logicalToday={TODAY} locale="en" />);
  bench("trajectory view reload", trajectoryReload);
});
