// The one place where page code meets the desktop shell's bridge: command calls, event
// listening and the calling window's own operations. Everything else goes through here.
//
// Wire form of the shell: the page posts {"cmd", "args"} as one string to the script-message
// handler "orvane" and gets {"ok": true, "value"} or {"ok": false, "error"} back; events come
// in through window.__ORVANE__.dispatch(name, payloadJsonText).

export interface NativeEvent<T> {
  payload: T;
}
export type EventHandler<T> = (event: NativeEvent<T>) => void;
export type Unlisten = () => void;

interface BridgeHost {
  dispatch?: (name: string, payloadJson: string) => void;
  listeners?: Map<string, Set<(payload: unknown) => void>>;
}

interface ShellWindow {
  __ORVANE__?: BridgeHost;
  webkit?: { messageHandlers?: Record<string, { postMessage(message: string): Promise<unknown> } | undefined> };
}

function shellWindow(): ShellWindow | undefined {
  return typeof window === "undefined" ? undefined : (window as unknown as ShellWindow);
}

/** Whether this page runs inside the desktop shell; asked anew on every call. */
export function isNativeShell(): boolean {
  const host = shellWindow();
  return host !== undefined && host.__ORVANE__ !== undefined && host.__ORVANE__ !== null;
}

function messageHandler() {
  const handler = shellWindow()?.webkit?.messageHandlers?.orvane;
  if (!handler) throw new Error("native bridge unavailable");
  return handler;
}

/** Calls a native command; a command error rejects with the native text unchanged. */
export async function invoke<T>(command: string, args?: Record<string, unknown>): Promise<T> {
  const reply = await messageHandler().postMessage(JSON.stringify({ cmd: command, args: args ?? {} }));
  const answer = (typeof reply === "string" ? JSON.parse(reply) : reply) as
    | { ok: true; value: T }
    | { ok: false; error: string };
  if (answer.ok) return answer.value;
  throw answer.error;
}

function eventHost(): BridgeHost {
  const host = shellWindow()?.__ORVANE__;
  if (!host) throw new Error("native bridge unavailable");
  if (!host.listeners) {
    const listeners = new Map<string, Set<(payload: unknown) => void>>();
    host.listeners = listeners;
    host.dispatch = (name, payloadJson) => {
      let payload: unknown = null;
      try {
        payload = payloadJson === "" ? null : JSON.parse(payloadJson);
      } catch {
        payload = payloadJson;
      }
      for (const handler of [...(listeners.get(name) ?? [])]) handler(payload);
    };
  }
  return host;
}

/** Listens to a native event; resolves to the function that stops listening. */
export async function listen<T>(event: string, handler: EventHandler<T>): Promise<Unlisten> {
  const listeners = eventHost().listeners!;
  const wrapped = (payload: unknown) => handler({ payload: payload as T });
  let set = listeners.get(event);
  if (!set) {
    set = new Set();
    listeners.set(event, set);
  }
  set.add(wrapped);
  return () => {
    listeners.get(event)?.delete(wrapped);
  };
}

/** Starts a window drag of the calling window with the pointer. */
export async function startDragging(): Promise<void> {
  await invoke<unknown>("plugin:window|start_dragging");
}
