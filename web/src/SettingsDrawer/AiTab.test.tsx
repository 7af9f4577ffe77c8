import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { AiIntegrationInfo, Settings } from "../records";
import SettingsDrawer from "./SettingsDrawer";
import type { SettingsDrawerProps } from "./DrawerFrame";
import { drawerProps, testIntegrationInfo } from "./drawerTestKit";

vi.mock("../CapsuleView/aiSquad", () => ({
  detectLocalAiTools: vi.fn(async () => [
    {
      id: "claude-code",
      tool: "claude",
      name: "Claude Code",
      configPath: "~/.claude",
      integrationMode: "hooks",
      installed: true,
      connected: true,
    },
    {
      id: "cursor",
      tool: "cursor",
      name: "Cursor",
      configPath: "~/.cursor",
      integrationMode: "mcp",
      installed: false,
      connected: false,
    },
  ]),
  upsertAiSquadEvent: vi.fn(async () => null),
}));

afterEach(() => {
  cleanup();
  localStorage.clear();
  vi.unstubAllGlobals();
});

function Reloading(props: SettingsDrawerProps) {
  const [settings, setSettings] = useState(props.settings);
  return (
    <SettingsDrawer
      {...props}
      settings={settings}
      onSaveSettings={async (record: Settings) => {
        await props.onSaveSettings(record);
        setSettings(record);
      }}
    />
  );
}

async function openAi() {
  await act(async () => void fireEvent.click(screen.getByRole("tab", { name: "AI" })));
}

describe("AI tab", () => {
  it("shows where the API runs, and after switching it off the pill and the squad switch follow", async () => {
    const { props, api } = drawerProps();
    let info = testIntegrationInfo();
    api.getAiIntegrationInfo.mockImplementation(async () => info);
    render(<Reloading {...props} />);
    await openAi();
    expect(screen.getByText("Running · 127.0.0.1:47831")).toBeTruthy();
    expect(screen.getByRole("switch", { name: "AI Squad HUD" }).hasAttribute("disabled")).toBe(false);
    info = testIntegrationInfo({ enabled: false, running: false });
    await act(async () => void fireEvent.click(screen.getByRole("switch", { name: "Enable Local AI API" })));
    expect(api.getAiIntegrationInfo).toHaveBeenCalledTimes(2);
    expect(screen.getByText("Disabled")).toBeTruthy();
    expect(screen.getByRole("switch", { name: "AI Squad HUD" }).hasAttribute("disabled")).toBe(true);
  });

  it("drops an answer that arrives after the tab was left", async () => {
    const { props, api } = drawerProps();
    let answer: (info: AiIntegrationInfo) => void = () => {};
    api.getAiIntegrationInfo.mockImplementation(() => new Promise((resolve) => (answer = resolve)));
    render(<SettingsDrawer {...props} />);
    await openAi();
    fireEvent.click(screen.getByRole("tab", { name: "Look" }));
    const stale = answer;
    await openAi();
    await act(async () => stale(testIntegrationInfo({ running: true, port: 1 })));
    expect(screen.queryByText("Running · 127.0.0.1:1")).toBeNull();
    await act(async () => answer(testIntegrationInfo({ enabled: true, running: false })));
    expect(screen.getByText("Stopped")).toBeTruthy();
  });

  it.each([
    ["en", "Stopped", "Local AI API could not start: write api.json: Read-only file system"],
    ["zh-CN", "未启动", "本地 AI 接口未能启动：write api.json: Read-only file system"],
  ])("in %s says why the API could not start", async (locale, pill, reason) => {
    const { props, api } = drawerProps({ locale });
    api.getAiIntegrationInfo.mockResolvedValue(
      testIntegrationInfo({ running: false, startError: "write api.json: Read-only file system" }),
    );
    render(<SettingsDrawer {...props} />);
    await openAi();
    expect(screen.getByText(pill)).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toBe(reason);
  });

  it("shows the load failure", async () => {
    const { props, api } = drawerProps();
    api.getAiIntegrationInfo.mockRejectedValue("");
    render(<SettingsDrawer {...props} />);
    await openAi();
    expect(screen.getByText("Failed to load AI integration status")).toBeTruthy();
  });

  it("masks the token until asked, copies it, and says when the clipboard refuses", async () => {
    const writeText = vi.fn(async () => {});
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    const { props } = drawerProps();
    render(<SettingsDrawer {...props} />);
    await openAi();
    fireEvent.click(screen.getByText("Developer Access & Token"));
    expect(screen.getByTestId("ai-token").textContent).toBe("••••••••••••••••");
    fireEvent.click(screen.getByTitle("Show token"));
    expect(screen.getByTestId("ai-token").textContent).toBe("secret-token");
    await act(async () => void fireEvent.click(screen.getByTitle("Copy token")));
    expect(writeText).toHaveBeenCalledWith("secret-token");
    expect(screen.getByText("Copied: Bearer Token")).toBeTruthy();
    writeText.mockRejectedValue(new Error("denied"));
    await act(async () => void fireEvent.click(screen.getByText("Copy MCP JSON")));
    expect(screen.getByText("Clipboard write failed in current context")).toBeTruthy();
  });

  it("cannot copy an empty snippet", async () => {
    const { props, api } = drawerProps();
    api.getAiIntegrationInfo.mockResolvedValue(testIntegrationInfo({ curlExample: "" }));
    render(<SettingsDrawer {...props} />);
    await openAi();
    fireEvent.click(screen.getByText("Developer Access & Token"));
    expect(screen.getByText("Copy HTTP curl").closest("button")!.hasAttribute("disabled")).toBe(true);
  });

  it("regenerates the token only through the native command after confirming, then reloads", async () => {
    const { props, api } = drawerProps();
    render(<SettingsDrawer {...props} />);
    await openAi();
    fireEvent.click(screen.getByText("Developer Access & Token"));
    fireEvent.click(screen.getByTitle("Regenerate token"));
    expect(screen.getByText("Reset token? Existing clients must update.")).toBeTruthy();
    await act(async () => void fireEvent.click(screen.getByText("Confirm")));
    expect(api.regenerateAiApiToken).toHaveBeenCalledTimes(1);
    expect(props.onImported).toHaveBeenCalledTimes(1);
    expect(screen.getByText("Bearer token regenerated")).toBeTruthy();
    fireEvent.click(screen.getByTitle("Show token"));
    expect(screen.getByTestId("ai-token").textContent).toBe("fresh-token");
    expect(screen.queryByText("Confirm")).toBeNull();
  });

  it("lists installed tools with a pulse, and the others on request", async () => {
    const { props } = drawerProps();
    render(<SettingsDrawer {...props} />);
    await openAi();
    expect(screen.getByText("Connected · hooks")).toBeTruthy();
    await act(async () => void fireEvent.click(screen.getByText("Pulse")));
    expect(screen.getByText("Sent test pulse for Claude Code")).toBeTruthy();
    fireEvent.click(screen.getByText("Show other supported tools (1)"));
    expect(screen.getByText("Not installed")).toBeTruthy();
  });
});
