// Page side of the shell's system notifications.
import { invokeNative } from "./bridge";

export interface NotificationOptions {
  title: string;
  body?: string;
}

export function isPermissionGranted(): Promise<boolean> {
  return invokeNative<boolean>("plugin:notification|is_permission_granted");
}

export function requestPermission(): Promise<"granted" | "denied" | "default"> {
  return invokeNative("plugin:notification|request_permission");
}

export async function sendNotification(options: NotificationOptions | string): Promise<void> {
  const value = typeof options === "string" ? { title: options } : options;
  await invokeNative<null>("plugin:notification|notify", { options: value });
}
