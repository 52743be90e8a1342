// Events that only the front end sends to itself ("kestry-save-and-exit"). The native side
// never emits them.
import type { EventHandler, Unsubscribe } from './bridge';

const handlers = new Map<string, Set<EventHandler>>();

export function listenLocal(name: string, handler: EventHandler): Unsubscribe {
  let set = handlers.get(name);
  if (!set) handlers.set(name, (set = new Set()));
  set.add(handler);
  return () => set.delete(handler);
}

/** Calls every handler in subscription order; a failing handler does not stop the others. */
export async function emitLocal(name: string, payload?: unknown): Promise<void> {
  for (const handler of [...(handlers.get(name) ?? [])]) {
    try {
      handler(payload);
    } catch (error) {
      console.error(`Error in "${name}" handler:`, error);
    }
  }
}
