// System notifications for alerts and reminders, through the shell's notification service.
import { isNativeShell, isPermissionGranted, requestPermission, sendNotification } from "../shell";

/**
 * Shows a system notification inside the desktop shell, asking for permission first when it
 * has not been granted. Outside the shell, and on any failure, nothing happens.
 */
export async function notifyOs(title: string, body: string): Promise<void> {
  if (!isNativeShell()) return;
  try {
    if (!(await isPermissionGranted())) {
      if ((await requestPermission()) !== "granted") return;
    }
    await sendNotification({ title, body });
  } catch {
    // A missing notification daemon must not disturb the plan tick.
  }
}
