// Page side of the shell's message boxes (alert and confirm).
import { invokeNative } from "./bridge";

export type MessageKind = "info" | "warning" | "error";
export type MessageButtons = "Ok" | "OkCancel" | "YesNo" | "YesNoCancel";

export interface MessageOptions {
  title?: string;
  kind?: MessageKind;
  buttons?: MessageButtons;
}

/** Shows a message box; resolves to the pressed button ("Ok", "Cancel", "Yes" or "No"). */
export function message(text: string, options: MessageOptions = {}): Promise<string> {
  return invokeNative<string>("plugin:dialog|message", {
    message: text,
    title: options.title ?? null,
    kind: options.kind ?? "info",
    buttons: options.buttons ?? "Ok",
  });
}

/** A confirm box: asks with "OkCancel" and counts "Ok" as yes. */
export async function confirm(text: string, options: Omit<MessageOptions, "buttons"> = {}): Promise<boolean> {
  const answer = await message(text, { ...options, buttons: "OkCancel" });
  return answer === "Ok";
}
