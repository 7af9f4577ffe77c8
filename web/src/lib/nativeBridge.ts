// The one place where page code meets the desktop shell: command calls, event listening and
// the calling window's drag. The shell's own page side lives in ../shell.
import { currentWindow, invokeNative, isNativeShell, listen } from "../shell";

export { isNativeShell, listen };
export type { EventHandler, NativeEvent, Unlisten } from "../shell";

/** Calls a native command; a command error rejects with the native text unchanged. */
export function invoke<T>(command: string, args?: Record<string, unknown>): Promise<T> {
  return invokeNative<T>(command, args);
}

/** Starts a window drag of the calling window with the pointer. */
export function startDragging(): Promise<void> {
  return currentWindow().startDragging();
}
