import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { testTask } from "../testing/tasks";
import { RolloverBanner } from "./RolloverBanner";

afterEach(cleanup);

describe("RolloverBanner", () => {
  it("draws nothing without carried-over tasks", () => {
    const { container } = render(
      <RolloverBanner rolloverTasks={[]} locale="en" onMoveAll={vi.fn()} onAbandonAll={vi.fn()} />,
    );
    expect(container.innerHTML).toBe("");
  });

  it.each([
    ["en", "Carried over 3 unfinished", "Move All", "Dismiss"],
    ["zh-CN", "昨日遗留 3 项未完成", "全部移入", "忽略"],
  ] as const)("counts what it is given and offers both actions in %s", (locale, text, move, dismiss) => {
    const onMoveAll = vi.fn();
    const onAbandonAll = vi.fn();
    const tasks = ["a", "b", "c"].map((id) => testTask(id, { scheduledDate: "2025-03-06" }));
    render(<RolloverBanner rolloverTasks={tasks} locale={locale} onMoveAll={onMoveAll} onAbandonAll={onAbandonAll} />);
    expect(screen.getByRole("region").textContent).toContain(text);
    fireEvent.click(screen.getByText(move));
    expect(onMoveAll).toHaveBeenCalledTimes(1);
    expect(onAbandonAll).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText(dismiss));
    expect(onAbandonAll).toHaveBeenCalledTimes(1);
  });
});
