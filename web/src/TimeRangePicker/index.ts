export { TimeRangePicker, type TimeRangeChange, type TimeRangePickerProps } from "./TimeRangePicker";
export { TimeSlotSelect, type TimeSlotSelectProps } from "./TimeSlotSelect";
