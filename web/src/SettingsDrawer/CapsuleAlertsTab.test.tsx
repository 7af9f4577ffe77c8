import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { loadAppearancePrefs } from "../appearance";
import type { Settings } from "../records";
import SettingsDrawer from "./SettingsDrawer";
import type { SettingsDrawerProps } from "./DrawerFrame";
import { drawerProps, savedRecords } from "./drawerTestKit";
import { DRAFT_PAUSE_MS } from "./useDraftField";

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  localStorage.clear();
});

/** The drawer over a store that keeps each saved record and renders it again, as the reload does. */
function Reloading(props: SettingsDrawerProps & { normalise?: (s: Settings) => Settings }) {
  const [settings, setSettings] = useState(props.settings);
  return (
    <SettingsDrawer
      {...props}
      settings={settings}
      onSaveSettings={async (record) => {
        await props.onSaveSettings(record);
        setSettings(props.normalise ? props.normalise(record) : record);
      }}
    />
  );
}

function openTab(locale = "en") {
  fireEvent.click(screen.getByRole("tab", { name: locale === "en" ? "Capsule & Alerts" : "胶囊与提醒" }));
}

describe("capsule size and previews", () => {
  beforeEach(() => vi.useFakeTimers());

  it("saves a size and previews it at once; a second preview restarts the 3.4 s", async () => {
    const { props, api, onSaveSettings } = drawerProps({}, { capsuleOpacity: 0.4, capsuleDockEdge: "left" });
    render(<Reloading {...props} />);
    openTab();
    await act(async () => void fireEvent.click(screen.getByText("Large")));
    expect(savedRecords(onSaveSettings)).toEqual([{ ...props.settings, capsuleSize: "large" }]);
    expect(api.showCapsulePreview.mock.calls[0][0]).toMatchObject({
      kind: "size",
      capsuleSize: "large",
      dockEdge: "left",
      opacity: 0.55,
      locale: "en",
    });
    expect(screen.getByText("Previewing at real position (340×40px · 40%)")).toBeTruthy();
    await act(async () => void vi.advanceTimersByTime(3000));
    fireEvent.click(screen.getAllByText("Preview")[0]);
    await act(async () => void vi.advanceTimersByTime(3000));
    expect(screen.queryByText(/Previewing at real position/)).not.toBeNull();
    await act(async () => void vi.advanceTimersByTime(400));
    expect(screen.queryByText(/Previewing at real position/)).toBeNull();
  });

  it("ends the preview text at once when the preview cannot be shown", async () => {
    const { props, api } = drawerProps();
    api.showCapsulePreview.mockRejectedValue("not available yet");
    render(<SettingsDrawer {...props} />);
    openTab();
    fireEvent.click(screen.getAllByText("Preview")[0]);
    await act(async () => {});
    expect(screen.queryByText(/Previewing at real position/)).toBeNull();
  });

  it("shows the peek only with auto-hide, the interval only with the peek, and previews it for 6.2 s", async () => {
    const { props, api, onSaveSettings } = drawerProps({}, { capsuleEdgePeekIntervalMin: 0 });
    render(<Reloading {...props} />);
    openTab();
    expect(screen.getByRole("button", { name: "15m" }).getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(screen.getByRole("button", { name: "30m" }));
    fireEvent.click(screen.getAllByText("Preview")[1]);
    expect(api.showCapsulePreview.mock.calls[0][0]).toMatchObject({ kind: "edge_peek" });
    await act(async () => void vi.advanceTimersByTime(6000));
    expect(screen.getByText("Previewing 5s edge peek (click-through, no focus steal)")).toBeTruthy();
    await act(async () => void vi.advanceTimersByTime(200));
    expect(screen.queryByText(/Previewing 5s edge peek/)).toBeNull();
    await act(async () => void fireEvent.click(screen.getByRole("switch", { name: "Periodic Edge Peek" })));
    expect(screen.queryByText("Interval")).toBeNull();
    await act(async () => void fireEvent.click(screen.getByRole("switch", { name: "Auto-Hide Docked Capsule (5s)" })));
    expect(screen.queryByText("Periodic Edge Peek")).toBeNull();
    expect(
      savedRecords(onSaveSettings).map((r) => [r.capsuleEdgePeekIntervalMin, r.capsuleEdgePeek, r.capsuleAutoHide]),
    ).toEqual([
      [30, true, true],
      [30, false, true],
      [30, false, false],
    ]);
  });

  it("keeps the more-options switches in the appearance preferences", () => {
    const { props, onSaveSettings } = drawerProps();
    render(<SettingsDrawer {...props} />);
    openTab();
    expect(screen.getByText("Carousel / Fullscreen / Lock")).toBeTruthy();
    fireEvent.click(screen.getByText("More capsule options"));
    fireEvent.click(screen.getByRole("switch", { name: "Multi-Task Auto-Carousel" }));
    fireEvent.click(screen.getByRole("switch", { name: "Show Click-Through Lock" }));
    expect(loadAppearancePrefs()).toMatchObject({ capsuleAutoCarousel: false, enableClickThroughLock: true });
    expect(screen.getByRole("switch", { name: "Show Click-Through Lock" }).getAttribute("aria-checked")).toBe("true");
    expect(screen.queryByText("Show Above Fullscreen Apps (macOS)")).toBeNull();
    expect(onSaveSettings).not.toHaveBeenCalled();
  });
});

describe("alerts and mute", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2025, 2, 7, 10, 0, 0));
  });

  it.each([
    ["1h", { remindersMuted: false, remindersMutedUntil: new Date(2025, 2, 7, 11, 0, 0).toISOString() }],
    ["2h", { remindersMuted: false, remindersMutedUntil: new Date(2025, 2, 7, 12, 0, 0).toISOString() }],
    ["Today", { remindersMuted: false, remindersMutedUntil: new Date(2025, 2, 7, 23, 59, 59).toISOString() }],
    ["Indefinite", { remindersMuted: true, remindersMutedUntil: null }],
  ])("%s saves the whole record muted", (button, fields) => {
    const { props, onSaveSettings } = drawerProps();
    render(<SettingsDrawer {...props} />);
    openTab();
    fireEvent.click(screen.getByRole("button", { name: button }));
    expect(savedRecords(onSaveSettings)).toEqual([{ ...props.settings, ...fields }]);
  });

  it.each([
    [{ remindersMuted: true }, "Muted", true],
    [{ remindersMutedUntil: new Date(2025, 2, 7, 11, 5).toISOString() }, "Muted til 11:05", true],
    [{ remindersMutedUntil: new Date(2025, 2, 7, 9, 0).toISOString() }, "Active", false],
    [{ remindersMutedUntil: "soon" }, "Active", false],
  ])("%j shows the pill %s", (fields, pill, resume) => {
    const { props } = drawerProps({}, fields);
    render(<SettingsDrawer {...props} />);
    openTab();
    expect(screen.getByText(pill)).toBeTruthy();
    expect(screen.queryByText("Resume") !== null).toBe(resume);
  });

  it("pressed at 23:59:59.5 'Today' ends in the past, so the pill says Active after the reload", async () => {
    vi.setSystemTime(new Date(2025, 2, 7, 23, 59, 59, 500));
    const { props } = drawerProps({ locale: "zh-CN" });
    render(<Reloading {...props} />);
    openTab("zh-CN");
    await act(async () => void fireEvent.click(screen.getByText("今日屏蔽")));
    expect(screen.getByText("已开启")).toBeTruthy();
  });

  it("resumes and switches the sound", async () => {
    const { props, onSaveSettings } = drawerProps({}, { remindersMuted: true });
    render(<Reloading {...props} />);
    openTab();
    await act(async () => void fireEvent.click(screen.getByText("Resume")));
    await act(async () => void fireEvent.click(screen.getByRole("switch", { name: "Sound" })));
    expect(savedRecords(onSaveSettings).map((r) => [r.remindersMuted, r.remindersMutedUntil, r.soundEnabled])).toEqual([
      [false, null, true],
      [false, null, false],
    ]);
    expect(screen.getByText("Active")).toBeTruthy();
  });
});

describe("reminder card previews", () => {
  beforeEach(() => vi.useFakeTimers());

  it("starts the previews through the root and shows their text for 5.2 s", () => {
    const { props } = drawerProps();
    render(<SettingsDrawer {...props} />);
    openTab();
    fireEvent.click(screen.getByText("Preview Break"));
    expect(props.onPreviewPeriodic).toHaveBeenCalledTimes(1);
    expect(screen.getByText(/Previewing 5s rest reminder/)).toBeTruthy();
    fireEvent.click(screen.getByText("Preview Alert"));
    expect(props.onPreviewTaskAlert).toHaveBeenCalledTimes(1);
    expect(screen.queryByText(/Previewing 5s rest reminder/)).toBeNull();
    act(() => void vi.advanceTimersByTime(5200));
    expect(screen.queryByText(/Previewing 5s task alert/)).toBeNull();
  });

  it.each([
    [2000, 1],
    [6000, 0],
  ])("closing %i ms after a preview hides the card %i times", (after, hides) => {
    const { props, api } = drawerProps();
    const view = render(<SettingsDrawer {...props} />);
    openTab();
    fireEvent.click(screen.getByText("Preview Break"));
    act(() => void vi.advanceTimersByTime(after));
    view.unmount();
    expect(api.hideReminderPopup).toHaveBeenCalledTimes(hides);
    expect(api.hideCapsulePreview).toHaveBeenCalledTimes(1);
  });
});

describe("periodic rules", () => {
  const trimTitles = (s: Settings): Settings => ({
    ...s,
    periodicReminders: s.periodicReminders.map((r) => ({ ...r, title: r.title.trim() || "Default" })),
  });

  it("adds a rule, and shows the hint once none is left", async () => {
    vi.useFakeTimers();
    vi.setSystemTime(1_741_000_000_000);
    const { props, onSaveSettings } = drawerProps({}, { periodicReminders: [] });
    render(<Reloading {...props} />);
    openTab();
    expect(screen.getByText("No periodic reminder rules")).toBeTruthy();
    await act(async () => void fireEvent.click(screen.getByText("Add")));
    expect(savedRecords(onSaveSettings)[0].periodicReminders).toEqual([
      {
        id: "rule-1741000000000",
        title: "Stand up and hydrate",
        intervalMin: 60,
        startTime: "09:00",
        endTime: "18:00",
        weekdaysOnly: true,
        enabled: true,
        quietRanges: [{ startTime: "12:00", endTime: "13:30" }],
      },
    ]);
    await act(async () => void fireEvent.click(screen.getByTitle("Delete rule")));
    expect(screen.getByText("No periodic reminder rules")).toBeTruthy();
  });

  it("types a title with a space and an interval of 120 through the store's trimming and clamping", async () => {
    vi.useFakeTimers();
    const { props, onSaveSettings } = drawerProps();
    render(<Reloading {...props} normalise={trimTitles} />);
    openTab();
    const title = screen.getByLabelText("Rule title") as HTMLInputElement;
    fireEvent.focus(title);
    fireEvent.change(title, { target: { value: "Drink " } });
    await act(async () => void vi.advanceTimersByTime(DRAFT_PAUSE_MS));
    fireEvent.change(title, { target: { value: "Drink water" } });
    await act(async () => void fireEvent.blur(title));
    const interval = screen.getByLabelText("Interval minutes") as HTMLInputElement;
    fireEvent.focus(interval);
    for (const text of ["1", "12"]) {
      fireEvent.change(interval, { target: { value: text } });
      await act(async () => void vi.advanceTimersByTime(DRAFT_PAUSE_MS));
    }
    fireEvent.change(interval, { target: { value: "120" } });
    await act(async () => void fireEvent.keyDown(interval, { key: "Enter" }));
    const last = savedRecords(onSaveSettings).at(-1)!.periodicReminders[0];
    expect([last.title, last.intervalMin]).toEqual(["Drink water", 120]);
    expect([title.value, interval.value]).toEqual(["Drink water", "120"]);
  });

  it("keeps a title committed on blur when the next click saves before the reload", () => {
    const { props, onSaveSettings } = drawerProps();
    render(<SettingsDrawer {...props} />);
    openTab();
    const title = screen.getByLabelText("Rule title");
    fireEvent.focus(title);
    fireEvent.change(title, { target: { value: "Stretch" } });
    fireEvent.blur(title);
    fireEvent.click(screen.getByLabelText("+5"));
    expect(savedRecords(onSaveSettings).at(-1)!.periodicReminders[0]).toMatchObject({
      title: "Stretch",
      intervalMin: 65,
    });
  });

  it.each([
    ["0", "60"],
    ["1000", "480"],
    ["7", "7"],
  ])("typing %s saves and shows %s", async (typed, shown) => {
    const { props, onSaveSettings } = drawerProps();
    render(<Reloading {...props} />);
    openTab();
    const interval = screen.getByLabelText("Interval minutes") as HTMLInputElement;
    fireEvent.focus(interval);
    fireEvent.change(interval, { target: { value: typed } });
    await act(async () => void fireEvent.blur(interval));
    expect(savedRecords(onSaveSettings).map((r) => r.periodicReminders[0].intervalMin)).toEqual([Number(shown)]);
    expect(interval.value).toBe(shown);
  });

  it("steps the interval by 5 within 5..480, flips weekdays from the row, and toggles the rule", async () => {
    const rule = { ...drawerProps().props.settings.periodicReminders[0], intervalMin: 5 };
    const { props, onSaveSettings } = drawerProps({}, { periodicReminders: [rule] });
    render(<Reloading {...props} />);
    openTab();
    await act(async () => void fireEvent.click(screen.getByLabelText("-5")));
    await act(async () => void fireEvent.click(screen.getByLabelText("+5")));
    await act(async () => void fireEvent.click(screen.getByText("Weekdays")));
    await act(async () => void fireEvent.click(screen.getByRole("checkbox", { name: "Weekdays" })));
    await act(async () => void fireEvent.click(screen.getByRole("checkbox", { name: rule.title })));
    expect(savedRecords(onSaveSettings).map((r) => r.periodicReminders[0])).toMatchObject([
      { intervalMin: 5 },
      { intervalMin: 10 },
      { weekdaysOnly: false },
      { weekdaysOnly: true },
      { enabled: false },
    ]);
  });

  it("adds lunch, then the evening, then the evening again as quiet ranges, and removes one", async () => {
    const rule = { ...drawerProps().props.settings.periodicReminders[0], quietRanges: [] };
    const { props, onSaveSettings } = drawerProps({}, { periodicReminders: [rule] });
    render(<Reloading {...props} />);
    openTab();
    for (let i = 0; i < 3; i++) await act(async () => void fireEvent.click(screen.getByText("Add quiet")));
    expect(savedRecords(onSaveSettings).at(-1)!.periodicReminders[0].quietRanges).toEqual([
      { startTime: "12:00", endTime: "13:30" },
      { startTime: "18:00", endTime: "19:00" },
      { startTime: "18:00", endTime: "19:00" },
    ]);
    await act(async () => void fireEvent.click(screen.getAllByTitle("Remove quiet range")[0]));
    expect(savedRecords(onSaveSettings).at(-1)!.periodicReminders[0].quietRanges).toHaveLength(2);
    expect(screen.getAllByLabelText("Quiet start time")).toHaveLength(2);
  });
});
