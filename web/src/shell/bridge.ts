// Page side of the desktop shell's command bridge: command calls, events, the window label.
//
// Contract with the native side (src/platform/bridge.h):
// - The shell injects `window.__ORVANE__ = { label }` into every page it hosts before any page
//   script runs; its presence is what `isNativeShell` tests. `label` is the window's label.
// - A call posts one string, JSON of {"cmd": name, "args": {camelCase arguments}}, to the
//   script-message handler "orvane" (`window.webkit.messageHandlers.orvane.postMessage`) and
//   awaits one string back: {"ok": true, "value": result} or {"ok": false, "error": text}.
//   An error rejects the promise with the text itself (a string, not an Error).
// - Built-in operations are named "plugin:module|operation" and are checked against the
//   window's grant; a refusal is "Command <name> not allowed by ACL", and a granted operation
//   this platform cannot do answers "<name> is not supported on this platform".
// - Events: the shell calls `window.__ORVANE__.dispatch(name, payloadJsonText)` in every
//   window; `listen` installs that function. Events sent before a page listens are lost.

export interface NativeEvent<T> {
  event: string;
  payload: T;
}
export type EventHandler<T> = (event: NativeEvent<T>) => void;
export type Unlisten = () => void;

type Listener = (payload: unknown) => void;

interface ShellHost {
  label?: string;
  dispatch?: (name: string, payloadJson: string) => void;
  listeners?: Map<string, Set<Listener>>;
}

interface MessageHandler {
  postMessage(message: string): Promise<unknown>;
}

interface ShellGlobals {
  __ORVANE__?: ShellHost | null;
  webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
}

function globals(): ShellGlobals | undefined {
  return typeof window === "undefined" ? undefined : (window as unknown as ShellGlobals);
}

function host(): ShellHost {
  const found = globals()?.__ORVANE__;
  if (!found) throw new Error("native bridge unavailable");
  return found;
}

/** Whether the page runs inside the desktop shell; asked anew on every call. */
export function isNativeShell(): boolean {
  const found = globals()?.__ORVANE__;
  return found !== undefined && found !== null;
}

/** The calling window's label ("main", "quick-capture", ...), or null outside the shell. */
export function windowLabel(): string | null {
  return isNativeShell() ? (host().label ?? null) : null;
}

/** Calls a native command or built-in operation; rejects with the native error text unchanged. */
export async function invokeNative<T>(name: string, args?: Record<string, unknown>): Promise<T> {
  const handler = globals()?.webkit?.messageHandlers?.orvane;
  if (!handler) throw new Error("native bridge unavailable");
  const reply = await handler.postMessage(JSON.stringify({ cmd: name, args: args ?? {} }));
  const answer = (typeof reply === "string" ? JSON.parse(reply) : reply) as
    { ok: true; value: T } | { ok: false; error: string };
  if (answer.ok) return answer.value;
  throw answer.error;
}

function listeners(): Map<string, Set<Listener>> {
  const shell = host();
  if (!shell.listeners) {
    const table = new Map<string, Set<Listener>>();
    shell.listeners = table;
    shell.dispatch = (name, payloadJson) => {
      let payload: unknown = null;
      try {
        payload = payloadJson === "" ? null : JSON.parse(payloadJson);
      } catch {
        payload = payloadJson;
      }
      for (const listener of [...(table.get(name) ?? [])]) {
        // One failing listener must not keep the event from the others.
        try {
          listener(payload);
        } catch (error) {
          console.error(error);
        }
      }
    };
  }
  return shell.listeners;
}

let nextHandlerId = 1;

/**
 * Listens to a native event; resolves to the function that stops listening. The window's grant
 * is asked first ("plugin:event|listen"), so a window without it gets the refusal as rejection.
 */
export async function listen<T>(event: string, handler: EventHandler<T>): Promise<Unlisten> {
  const handlerId = nextHandlerId++;
  const eventId = await invokeNative<number>("plugin:event|listen", { event, handler: handlerId });
  const wrapped: Listener = (payload) => handler({ event, payload: payload as T });
  const table = listeners();
  let set = table.get(event);
  if (!set) {
    set = new Set();
    table.set(event, set);
  }
  set.add(wrapped);
  let listening = true;
  return () => {
    if (!listening) return;
    listening = false;
    table.get(event)?.delete(wrapped);
    void unlisten(event, eventId).catch(() => undefined);
  };
}

/** Tells the shell a listener went away; the page side already dropped it. */
export async function unlisten(event: string, eventId: number): Promise<void> {
  await invokeNative<null>("plugin:event|unlisten", { event, eventId });
}
