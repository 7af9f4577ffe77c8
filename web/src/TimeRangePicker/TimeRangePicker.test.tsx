import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { TimeRangePicker, type TimeRangeChange, type TimeRangePickerProps } from "./TimeRangePicker";
import { TimeSlotSelect } from "./TimeSlotSelect";

afterEach(cleanup);

const TODAY = "2025-03-07";

/** The picker under a caller that keeps the four texts and the estimate, as the task card does. */
function Harness(props: Partial<TimeRangePickerProps> & { onChange?: (c: TimeRangeChange) => void }) {
  const [state, setState] = useState({
    startDate: props.startDate ?? "",
    startTime: props.startTime ?? "",
    dueDate: props.dueDate ?? "",
    dueTime: props.dueTime ?? "",
    estimatedMin: props.estimatedMin ?? null,
  });
  return (
    <>
      <TimeRangePicker
        logicalToday={TODAY}
        locale={props.locale ?? "en"}
        {...state}
        onChangeRange={(change) => {
          props.onChange?.(change);
          setState((s) => ({ ...s, ...change, estimatedMin: change.estimatedMin ?? s.estimatedMin }));
        }}
      />
      <span data-testid="estimate">{String(state.estimatedMin)}</span>
      <button type="button">outside</button>
    </>
  );
}

describe("TimeRangePicker", () => {
  it("morning on a task without times sets 09:30-12:00, the estimate 150 and the 2.5h badge", () => {
    const onChange = vi.fn();
    render(<Harness onChange={onChange} />);
    expect(screen.queryByTestId("range-span")).toBeNull();
    expect(screen.queryByText("Clear")).toBeNull();
    fireEvent.click(screen.getByTitle("09:30 - 12:00"));
    expect(onChange).toHaveBeenCalledWith({
      startDate: TODAY,
      startTime: "09:30",
      dueDate: TODAY,
      dueTime: "12:00",
      estimatedMin: 150,
    });
    expect(screen.getByTestId("range-span").textContent).toBe("2.5h");
    expect(screen.getByText("Morning").dataset.selected).toBe("true");
    fireEvent.click(screen.getByTitle("Clear start & due time"));
    expect(onChange).toHaveBeenLastCalledWith({ startDate: "", startTime: "", dueDate: "", dueTime: "" });
  });

  it("typing 22:00 then 01:00 shows the end date and the span of two days", () => {
    render(<Harness />);
    const [start, end] = [screen.getByLabelText("Start"), screen.getByLabelText("End")];
    fireEvent.change(start, { target: { value: "22:00" } });
    fireEvent.change(end, { target: { value: "01:00" } });
    expect(screen.getByTestId("estimate").textContent).toBe("180");
    expect(screen.getByTitle("Select end date (supports cross-day)").textContent).toBe("Tomorrow");
    expect(screen.getByTestId("range-span").textContent).toBe("2d span · 3h");
    expect(screen.queryByTitle("Set cross-day end date")).toBeNull();
  });

  it("shows the Chinese span badge", () => {
    render(<Harness locale="zh-CN" startDate={TODAY} startTime="09:00" dueDate="2025-03-08" dueTime="11:30" />);
    expect(screen.getByTestId("range-span").textContent).toBe("跨2天 · 26.5h");
  });

  it("keeps the old start when 25:00 is typed", () => {
    const onChange = vi.fn();
    render(<Harness startDate={TODAY} startTime="09:00" onChange={onChange} />);
    fireEvent.change(screen.getByLabelText("Start"), { target: { value: "25:00" } });
    expect(onChange).not.toHaveBeenCalled();
    expect((screen.getByLabelText("Start") as HTMLInputElement).value).toBe("09:00");
  });

  it("picking a start slot sets the end from the estimate and opens the end list", () => {
    render(<Harness startDate={TODAY} startTime="09:00" estimatedMin={45} />);
    fireEvent.focus(screen.getByLabelText("Start"));
    const list = screen.getByRole("listbox");
    expect(within(list).getByText("09:00").dataset.selected).toBe("true");
    fireEvent.click(within(list).getByText("10:00"));
    expect((screen.getByLabelText("End") as HTMLInputElement).value).toBe("10:45");
    // The end list is open now: it offers the offsets.
    expect(screen.getByText("+30m")).toBeTruthy();
    fireEvent.click(screen.getByText("+2h"));
    expect((screen.getByLabelText("End") as HTMLInputElement).value).toBe("12:00");
    expect(screen.getByTestId("estimate").textContent).toBe("120");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("refuses end days before the start and turns 'Today' into the start date", () => {
    const onChange = vi.fn();
    render(
      <Harness startDate="2025-03-08" startTime="09:00" dueDate="2025-03-08" dueTime="10:00" onChange={onChange} />,
    );
    fireEvent.click(screen.getByTitle("Set cross-day end date"));
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).getByTitle("2025-03-07")).toHaveProperty("disabled", true);
    expect(within(dialog).getByTitle("2025-03-09")).toHaveProperty("disabled", false);
    expect(within(dialog).getByText("Mar 2025")).toBeTruthy();
    fireEvent.click(within(dialog).getByText("Today"));
    expect(onChange).toHaveBeenLastCalledWith({
      startDate: "2025-03-08",
      startTime: "09:00",
      dueDate: "2025-03-08",
      dueTime: "10:00",
      estimatedMin: 60,
    });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("moves the calendar by month and closes on Escape or a press outside", () => {
    render(<Harness />);
    fireEvent.click(screen.getByTitle("Select start date"));
    fireEvent.click(screen.getByTitle("Next month"));
    expect(screen.getByText("Apr 2025")).toBeTruthy();
    fireEvent.click(screen.getByTitle("Previous month"));
    fireEvent.click(screen.getByTitle("Previous month"));
    expect(screen.getByText("Feb 2025")).toBeTruthy();
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(screen.getByTitle("Select start date"));
    expect(screen.getByText("Mar 2025")).toBeTruthy();
    fireEvent.mouseDown(screen.getByText("outside"));
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});

describe("TimeSlotSelect", () => {
  it("shows 09:00 for an empty value, lists the slots from 07:00 and sends the picked one", () => {
    const onChange = vi.fn();
    render(<TimeSlotSelect value="" onChange={onChange} ariaLabel="Window start" />);
    const button = screen.getByLabelText("Window start");
    expect(button.textContent).toBe("09:00");
    fireEvent.click(button);
    const slots = within(screen.getByRole("listbox")).getAllByRole("option");
    expect(slots).toHaveLength(48);
    expect(slots[0].textContent).toBe("07:00");
    expect(slots[47].textContent).toBe("06:30");
    expect(slots.some((s) => s.getAttribute("aria-selected") === "true")).toBe(false);
    fireEvent.click(within(screen.getByRole("listbox")).getByText("00:30"));
    expect(onChange).toHaveBeenCalledWith("00:30");
    expect(screen.queryByRole("listbox")).toBeNull();
  });

  it("marks the current value and closes on Escape", () => {
    render(<TimeSlotSelect value="18:30" onChange={vi.fn()} ariaLabel="End" />);
    fireEvent.click(screen.getByLabelText("End"));
    expect(within(screen.getByRole("listbox")).getByText("18:30").getAttribute("aria-selected")).toBe("true");
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByRole("listbox")).toBeNull();
  });
});
