// The desktop shell's page interfaces: bridge, events, window, notifications, message boxes.
export { invokeNative, isNativeShell, listen, unlisten, windowLabel } from "./bridge";
export type { EventHandler, NativeEvent, Unlisten } from "./bridge";
export { ShellWindow, currentWindow } from "./window";
export type { Monitor, PhysicalPosition, PhysicalSize } from "./window";
export { isPermissionGranted, requestPermission, sendNotification } from "./notification";
export type { NotificationOptions } from "./notification";
export { confirm, message } from "./dialog";
export type { MessageButtons, MessageKind, MessageOptions } from "./dialog";
