import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { loadAppearancePrefs, saveAppearancePrefs } from "../appearance";
import SettingsDrawer from "./SettingsDrawer";
import { drawerProps, savedRecords } from "./drawerTestKit";

afterEach(() => {
  cleanup();
  localStorage.clear();
});

describe("look tab: window and opacity", () => {
  it("saves every slider step as the whole record with that one key replaced", () => {
    const { props, onSaveSettings } = drawerProps({}, { opacity: 0.8, capsuleSize: "large" });
    render(<SettingsDrawer {...props} />);
    const slider = screen.getByLabelText("Panel");
    fireEvent.change(slider, { target: { value: "0.7" } });
    fireEvent.change(slider, { target: { value: "0.69" } });
    const saved = savedRecords(onSaveSettings);
    expect(saved.map((r) => r.opacity)).toEqual([0.7, 0.69]);
    expect(saved[1]).toEqual({ ...props.settings, opacity: 0.69 });
    expect(screen.getByText("80%")).toBeTruthy();
  });

  it.each([
    [0.924, 0.84, false],
    [0.93, 0.84, true],
    [0.92, 0.5, true],
  ])("opacity %s and capsule %s: reset link shown %s", (opacity, capsuleOpacity, shown) => {
    const { props } = drawerProps({}, { opacity, capsuleOpacity });
    render(<SettingsDrawer {...props} />);
    expect(screen.queryByText("Reset") !== null).toBe(shown);
  });

  it("resets both opacities in one save", () => {
    const { props, onSaveSettings } = drawerProps({}, { opacity: 0.5, capsuleOpacity: 0.3 });
    render(<SettingsDrawer {...props} />);
    fireEvent.click(screen.getByText("Reset"));
    expect(savedRecords(onSaveSettings)).toEqual([{ ...props.settings, opacity: 0.92, capsuleOpacity: 0.84 }]);
  });

  it("resets the panel size, saves the returned record and tells so", async () => {
    const { props, api, onSaveSettings } = drawerProps();
    render(<SettingsDrawer {...props} />);
    fireEvent.click(screen.getByText("Reset 460×680"));
    await screen.findByText("Restored default window size (460×680)");
    expect(savedRecords(onSaveSettings)[0].panelWidth).toBe(460);
    expect(api.resetPanelSize).toHaveBeenCalledTimes(1);
  });

  it("shows no notice when the size reset or its save fails", async () => {
    const failing = drawerProps();
    failing.api.resetPanelSize.mockRejectedValue("not available yet");
    render(<SettingsDrawer {...failing.props} />);
    fireEvent.click(screen.getByText("Reset 460×680"));
    await waitFor(() => expect(failing.api.resetPanelSize).toHaveBeenCalled());
    await act(async () => {});
    expect(failing.onSaveSettings).not.toHaveBeenCalled();
    expect(screen.queryByText(/Restored default window size/)).toBeNull();
    cleanup();
    const saveFails = drawerProps({ onSaveSettings: async () => Promise.reject(new Error("disk full")) });
    render(<SettingsDrawer {...saveFails.props} />);
    fireEvent.click(screen.getByText("Reset 460×680"));
    await act(async () => {});
    expect(screen.queryByText(/Restored default window size/)).toBeNull();
  });
});

describe("look tab: theme and font", () => {
  it("marks the chosen theme only in the grid of the current mode", () => {
    saveAppearancePrefs({ mode: "dark", preferredLight: "warm-paper", preferredDark: "obsidian" });
    const { props } = drawerProps();
    render(<SettingsDrawer {...props} />);
    const pressed = screen.getAllByRole("button", { pressed: true }).map((b) => b.getAttribute("data-theme-id"));
    expect(pressed.filter(Boolean)).toEqual(["obsidian"]);
  });

  it("saves a light swatch with light mode, a dark one with dark mode, and the mode switch alone", () => {
    const { props } = drawerProps();
    const view = render(<SettingsDrawer {...props} />);
    const swatch = (id: string) => view.container.querySelector(`[data-theme-id="${id}"]`) as HTMLElement;
    fireEvent.click(swatch("forest"));
    expect(loadAppearancePrefs()).toMatchObject({ preferredDark: "forest", mode: "dark" });
    fireEvent.click(swatch("silver-mist"));
    expect(loadAppearancePrefs()).toMatchObject({ preferredLight: "silver-mist", mode: "light" });
    fireEvent.click(screen.getByRole("radio", { name: "System" }));
    expect(loadAppearancePrefs()).toMatchObject({ mode: "system", preferredLight: "silver-mist" });
    expect(screen.getByRole("radio", { name: "System" }).getAttribute("aria-checked")).toBe("true");
  });

  it("chooses a preset, a system family, and back to the preset list", () => {
    const { props } = drawerProps({ locale: "zh-CN" });
    render(<SettingsDrawer {...props} />);
    fireEvent.click(screen.getByText("沉静衬线"));
    expect(loadAppearancePrefs().fontPreset).toBe("serif");
    act(() => void saveAppearancePrefs({ fontPreset: "custom", customSystemFont: "DejaVu Sans" }));
    const select = screen.getByLabelText("本机字体") as HTMLSelectElement;
    expect(select.value).toBe("DejaVu Sans");
    expect(screen.getByText("Aa 专注当下 18:30").style.fontFamily).toContain("DejaVu Sans");
    fireEvent.change(select, { target: { value: "" } });
    expect(loadAppearancePrefs()).toMatchObject({ fontPreset: "apple", customSystemFont: "" });
  });
});
