import { beforeEach, describe, expect, it, vi } from "vitest";

const shell = vi.hoisted(() => ({
  isNativeShell: vi.fn(() => true),
  isPermissionGranted: vi.fn(async () => true),
  requestPermission: vi.fn(async (): Promise<string> => "granted"),
  sendNotification: vi.fn(async (_options: unknown) => {}),
}));
vi.mock("../shell", () => shell);

import { notifyOs } from "./notify";

describe("notifyOs", () => {
  beforeEach(() => {
    vi.clearAllMocks();
    shell.isNativeShell.mockReturnValue(true);
    shell.isPermissionGranted.mockResolvedValue(true);
    shell.requestPermission.mockResolvedValue("granted");
  });

  it("sends at once when permission is granted", async () => {
    await notifyOs("Velloran Task Reminder", "body");
    expect(shell.requestPermission).not.toHaveBeenCalled();
    expect(shell.sendNotification).toHaveBeenCalledWith({ title: "Velloran Task Reminder", body: "body" });
  });

  it.each([
    ["granted", 1],
    ["denied", 0],
    ["default", 0],
  ])("asks for permission first and sends only when it is %s", async (answer, sends) => {
    shell.isPermissionGranted.mockResolvedValue(false);
    shell.requestPermission.mockResolvedValue(answer);
    await notifyOs("t", "b");
    expect(shell.sendNotification).toHaveBeenCalledTimes(sends);
  });

  it("does nothing outside the shell and swallows every failure", async () => {
    shell.isNativeShell.mockReturnValue(false);
    await notifyOs("t", "b");
    expect(shell.isPermissionGranted).not.toHaveBeenCalled();

    shell.isNativeShell.mockReturnValue(true);
    shell.isPermissionGranted.mockRejectedValue("no daemon");
    await expect(notifyOs("t", "b")).resolves.toBeUndefined();
    shell.isPermissionGranted.mockResolvedValue(true);
    shell.sendNotification.mockRejectedValueOnce("Command plugin:notification|notify not allowed by ACL");
    await expect(notifyOs("t", "b")).resolves.toBeUndefined();
  });
});
