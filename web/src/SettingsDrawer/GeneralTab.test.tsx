import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import SettingsDrawer from "./SettingsDrawer";
import { drawerProps, savedRecords } from "./drawerTestKit";

afterEach(() => {
  cleanup();
  localStorage.clear();
});

function openGeneral(props: ReturnType<typeof drawerProps>["props"]) {
  render(<SettingsDrawer {...props} />);
  fireEvent.click(screen.getByRole("tab", { name: props.locale === "en" ? "General" : "通用" }));
}

const press = (init: KeyboardEventInit) => fireEvent.keyDown(window, init);

describe("general tab: basics", () => {
  it("saves the language, the rollover hour, start at login and the subtask rule, each over the last", () => {
    const { props, onSaveSettings } = drawerProps();
    openGeneral(props);
    fireEvent.click(screen.getByRole("radio", { name: "中文" }));
    fireEvent.change(screen.getByLabelText("Day Rollover Hour"), { target: { value: "6" } });
    fireEvent.click(screen.getByRole("switch", { name: "Launch at Login" }));
    fireEvent.click(screen.getByRole("switch", { name: "Auto-update task when subtasks complete" }));
    // Before the reload brings each back, a change builds on the record handed on last.
    const first = { ...props.settings, language: "zh-CN" };
    const second = { ...first, rolloverHour: 6 };
    const third = { ...second, autostartEnabled: true };
    expect(savedRecords(onSaveSettings)).toEqual([
      first,
      second,
      third,
      { ...third, autoCompleteOnSubtasksDone: false },
    ]);
    expect(screen.getByRole("radio", { name: "Auto" }).getAttribute("aria-checked")).toBe("true");
    expect(screen.getByText("Velloran")).toBeTruthy();
  });
});

describe("general tab: shortcut recorder", () => {
  it.each(["en", "zh-CN"] as const)(
    "shows a shortcut the system refused as not active, with the refusal (%s)",
    async (locale) => {
      const { props, api } = drawerProps({ locale });
      const refusal = "极速录入 快捷键已被系统或其他应用占用 (Alt+Space is held by the window manager)";
      api.getShortcutStatus.mockResolvedValue({
        quickCapture: { shortcut: "Alt+Space", registered: false, error: refusal },
        clickThrough: { shortcut: "Alt+L", registered: true, error: null },
        toggleMode: { shortcut: "Alt+M", registered: true, error: null },
      });
      openGeneral(props);
      const row = await waitFor(() => screen.getByTestId("shortcut-quickCapture"));
      await waitFor(() => expect(within(row).getByText(refusal)).toBeTruthy());
      expect(within(row).getByText(locale === "en" ? "Not active" : "未生效")).toBeTruthy();
      expect(within(screen.getByTestId("shortcut-clickThrough")).queryByRole("note")).toBeNull();
    },
  );

  it("ignores Shift+K, records Control+K and says so", async () => {
    const { props, api, onSaveSettings } = drawerProps();
    openGeneral(props);
    fireEvent.click(screen.getByRole("button", { name: "Panel / Capsule" }));
    expect(screen.getByText("Press keys...")).toBeTruthy();
    press({ key: "K", code: "KeyK", shiftKey: true });
    expect(api.updateShortcuts).not.toHaveBeenCalled();
    await act(async () => void press({ key: "k", code: "KeyK", ctrlKey: true }));
    expect(api.updateShortcuts).toHaveBeenCalledWith("Alt+Space", "Alt+L", "Control+KeyK");
    expect(savedRecords(onSaveSettings)[0].shortcutToggleMode).toBe("Control+KeyK");
    expect(screen.getByText("Shortcut updated to Ctrl + K")).toBeTruthy();
    expect(screen.queryByText("Press keys...")).toBeNull();
  });

  it("swallows Escape in the capture phase: recording stops and no other handler hears it", () => {
    const { props, api } = drawerProps();
    const other = vi.fn();
    window.addEventListener("keydown", other);
    openGeneral(props);
    fireEvent.click(screen.getByRole("button", { name: "Quick Capture" }));
    press({ key: "Escape", code: "Escape" });
    expect(other).not.toHaveBeenCalled();
    expect(screen.queryByText("Press keys...")).toBeNull();
    expect(api.updateShortcuts).not.toHaveBeenCalled();
    press({ key: "Escape", code: "Escape" });
    expect(other).toHaveBeenCalledTimes(1);
    window.removeEventListener("keydown", other);
  });

  it("shows the native refusal in rose and keeps the stored shortcut", async () => {
    const { props, api, onSaveSettings } = drawerProps({ locale: "zh-CN" });
    api.updateShortcuts.mockRejectedValue("3 个全局快捷键不能重复");
    openGeneral(props);
    fireEvent.click(screen.getByRole("button", { name: "切换面板 / 胶囊" }));
    await act(async () => void press({ key: " ", code: "Space", altKey: true }));
    const message = screen.getByText("3 个全局快捷键不能重复");
    expect(message.className).toContain("ov-drawer-error");
    expect(onSaveSettings).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: "切换面板 / 胶囊" }).textContent).toBe("Alt + M");
  });

  it("a second click on the recording cap stops recording; Defaults restores the three", async () => {
    const { props, api } = drawerProps({}, { shortcutQuickCapture: "Control+KeyJ" });
    openGeneral(props);
    const cap = screen.getByRole("button", { name: "Quick Capture" });
    fireEvent.click(cap);
    fireEvent.click(cap);
    expect(cap.textContent).toBe("Ctrl + J");
    await act(async () => void fireEvent.click(screen.getByText("Defaults")));
    expect(api.updateShortcuts).toHaveBeenCalledWith("Alt+Space", "Alt+L", "Alt+M");
    expect(screen.getByText("Restored default global shortcuts")).toBeTruthy();
  });

  it("removes its listener when the drawer closes while recording", () => {
    const { props } = drawerProps();
    const other = vi.fn();
    openGeneral(props);
    fireEvent.click(screen.getByRole("button", { name: "Quick Capture" }));
    cleanup();
    window.addEventListener("keydown", other);
    press({ key: "Escape", code: "Escape" });
    expect(other).toHaveBeenCalledTimes(1);
    window.removeEventListener("keydown", other);
  });
});

describe("general tab: backup", () => {
  it("shows the state, exports to a path and tells where", async () => {
    const { props, api } = drawerProps({ locale: "zh-CN" });
    openGeneral(props);
    fireEvent.click(screen.getByText("数据备份与迁移"));
    expect(screen.getByText(/正常 · 3 份备份/)).toBeTruthy();
    expect(screen.getByText("最近自动备份：2025-03-07 10:00（保留 7 天）")).toBeTruthy();
    await act(async () => void fireEvent.click(screen.getByText("导出 JSON")));
    expect(api.exportToFile).toHaveBeenCalledWith("json", "2025-03-07");
    expect(screen.getByText("已导出到 /home/u/Orvane-2025-03-07.json")).toBeTruthy();
  });

  it.each([
    [3, "Imported 3 tasks", 1],
    [0, null, 0],
  ])("importing %i tasks shows %s and reloads %i times", async (count, notice, reloads) => {
    const { props, api } = drawerProps();
    api.importFromFile.mockResolvedValue(count);
    openGeneral(props);
    fireEvent.click(screen.getByText("Backup & Data"));
    await act(async () => void fireEvent.click(screen.getByText("Import JSON")));
    expect(screen.queryByText(/^Imported/)?.textContent ?? null).toBe(notice);
    expect(props.onImported).toHaveBeenCalledTimes(reloads);
  });

  it.each([
    ["en", "Backup & Data", "Import JSON", "Imported 3 tasks", "Import failed: 导入失败的原因"],
    ["zh-CN", "数据备份与迁移", "导入 JSON", "已导入 3 条任务", "导入失败：导入失败的原因"],
  ])("in %s a failed import takes the place of the earlier notice", async (locale, fold, button, done, failed) => {
    const { props, api } = drawerProps({ locale });
    openGeneral(props);
    fireEvent.click(screen.getByText(fold));
    await act(async () => void fireEvent.click(screen.getByText(button)));
    expect(screen.getByText(done)).toBeTruthy();

    // The native side rejects with its own text; a leading "导入失败：" is not said twice.
    api.importFromFile.mockRejectedValue("导入失败：导入失败的原因");
    await act(async () => void fireEvent.click(screen.getByText(button)));
    expect(screen.queryByText(done)).toBeNull();
    expect(screen.getByRole("alert").textContent).toBe(failed);
    expect(props.onImported).toHaveBeenCalledTimes(1);

    // A later success takes the failure's place.
    api.importFromFile.mockResolvedValue(3);
    await act(async () => void fireEvent.click(screen.getByText(button)));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByText(done)).toBeTruthy();
  });

  // The store's refusals of the file are in its own words; the page says them in its language.
  it.each([
    [
      "en",
      "无效的备份 JSON: key must be a string at line 1 column 3",
      "Import failed: not a valid backup JSON file (key must be a string at line 1 column 3)",
    ],
    ["en", "导入失败：备份中存在空 ID 或空标题的任务", "Import failed: the backup has a task without an ID or a title"],
    ["en", "begin import tx: database is locked", "Import failed: begin import tx: database is locked"],
    ["zh-CN", "无效的备份 JSON: missing key tasks", "导入失败：无效的备份 JSON: missing key tasks"],
    ["zh-CN", "导入失败：备份中存在空 ID 或空标题的任务", "导入失败：备份中存在空 ID 或空标题的任务"],
  ])("in %s the refusal %j reads %j", async (locale, refusal, shown) => {
    const { props, api } = drawerProps({ locale });
    api.importFromFile.mockRejectedValue(refusal);
    openGeneral(props);
    fireEvent.click(screen.getByText(locale === "en" ? "Backup & Data" : "数据备份与迁移"));
    await act(async () => void fireEvent.click(screen.getByText(locale === "en" ? "Import JSON" : "导入 JSON")));
    expect(screen.getByRole("alert").textContent).toBe(shown);
  });

  it("a failed export says why in place of the earlier notice", async () => {
    const { props, api } = drawerProps();
    openGeneral(props);
    fireEvent.click(screen.getByText("Backup & Data"));
    await act(async () => void fireEvent.click(screen.getByText("Export JSON")));
    expect(screen.getByText(/^Exported to/)).toBeTruthy();
    api.exportToFile.mockRejectedValue("write export file: No space left on device");
    await act(async () => void fireEvent.click(screen.getByText("Export JSON")));
    expect(screen.queryByText(/^Exported to/)).toBeNull();
    expect(screen.getByRole("alert").textContent).toBe("Export failed: write export file: No space left on device");
  });

  it("a cancelled export shows nothing", async () => {
    const { props, api } = drawerProps();
    api.exportToFile.mockResolvedValue(null);
    openGeneral(props);
    fireEvent.click(screen.getByText("Backup & Data"));
    await act(async () => void fireEvent.click(screen.getByText("Markdown")));
    expect(api.exportToFile).toHaveBeenCalledWith("md", "2025-03-07");
    expect(screen.queryByText(/Exported to/)).toBeNull();
  });
});
