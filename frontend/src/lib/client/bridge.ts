// The page's side of the native bridge. The shell injects `window.__kestryBridge` before any
// page script runs:
//   invoke(name, args)   -> resolves with the command's value, rejects with its bare error text
//   window(op, args)     -> one of the permitted window operations (WINDOW_OPS)
//   listen(name, fn)     -> subscribes fn(payload) to a native event at once; returns the
//                           unsubscribe function (or a promise of it)
//   dispatch(name, json) -> called by the native side, in emission order
//   ready()              -> the page has subscribed; events queued until now are delivered
// Nothing else in the front end touches the bridge.

export const WINDOW_OPS = [
  'minimize',
  'toggleMaximize',
  'startDragging',
  'startResizing',
  'setTitle',
  'show',
  'hide',
  'close',
  'destroy',
  'isMaximized',
  'isFocused',
  'openUrl',
  'revealItem',
  'notify',
  'appVersion',
] as const;

export type WindowOp = (typeof WINDOW_OPS)[number];

/** Edges for `startResizing`, as the window manager names them. */
export type ResizeEdge = 'north' | 'south' | 'east' | 'west' | 'north-east' | 'north-west' | 'south-east' | 'south-west';

export type EventHandler = (payload: unknown) => void;
export type Unsubscribe = () => void;
export type CommandArgs = Record<string, unknown>;

export interface KestryBridge {
  invoke(name: string, args?: CommandArgs): Promise<unknown>;
  window(op: WindowOp, args?: CommandArgs): Promise<unknown>;
  listen(name: string, handler: EventHandler): Unsubscribe | Promise<Unsubscribe>;
  dispatch(name: string, payloadJson: string): void;
  ready(): void;
}

export const NO_BRIDGE = 'Kestry bridge is not available';

function bridge(): KestryBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__kestryBridge;
}

/**
 * Absent keys are omitted, never sent as undefined. Records go as plain copies: the web view's
 * channel clones what it is given, a store's observed object (a proxy) cannot be cloned, and
 * such a call would never be answered.
 */
function cleanArgs(args: CommandArgs | undefined): CommandArgs {
  const out: CommandArgs = {};
  for (const [key, value] of Object.entries(args ?? {})) {
    if (value !== undefined) out[key] = value !== null && typeof value === 'object' ? JSON.parse(JSON.stringify(value)) : value;
  }
  return out;
}

export function invoke<T = unknown>(name: string, args?: CommandArgs): Promise<T> {
  const b = bridge();
  if (!b) return Promise.reject(NO_BRIDGE);
  try {
    return Promise.resolve(b.invoke(name, cleanArgs(args))) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

export function windowOp<T = unknown>(op: WindowOp, args?: CommandArgs): Promise<T> {
  const b = bridge();
  if (!b) return Promise.reject(NO_BRIDGE);
  try {
    return Promise.resolve(b.window(op, cleanArgs(args))) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

export async function listenNative(name: string, handler: EventHandler): Promise<Unsubscribe> {
  const b = bridge();
  if (!b) throw NO_BRIDGE;
  const unsubscribe = await b.listen(name, handler);
  return typeof unsubscribe === 'function' ? unsubscribe : () => {};
}

let released: KestryBridge | null = null;

/** Tells the native side that the page's subscriptions are in place; once per page load. */
export function releaseNativeEvents(): void {
  const b = bridge();
  if (!b || released === b) return;
  released = b;
  b.ready();
}

/** The text a failure carries: a bare text as it is, else its message. */
export function errorText(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  if (error && typeof error === 'object' && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message;
  }
  return String(error);
}

/** A rejection as a notice shows it: the text itself, else its message, else the fallback. */
export function rejectionText(error: unknown, fallback: string): string {
  return (typeof error === 'string' ? error : messageProperty(error)) || fallback;
}

/** The failure's own message property, or null (a bare text has none). */
export function messageProperty(error: unknown): string | null {
  if (error && typeof error === 'object' && typeof (error as { message?: unknown }).message === 'string') {
    return (error as { message: string }).message || null;
  }
  return null;
}
