// A stand-in for the native bridge, for tests and for running the interface in a plain
// browser. It behaves as DESIGN's contract says: every call gets one answer (unknown commands
// "Command <name> not found", refused window operations "... not allowed by ACL"), and events
// wait in a queue until the page calls ready().
import { WINDOW_OPS, type CommandArgs, type EventHandler, type KestryBridge, type WindowOp } from './bridge';

export type CommandHandler = (args: CommandArgs) => unknown | Promise<unknown>;

export interface FakeCall {
  kind: 'invoke' | 'window';
  name: string;
  args: CommandArgs;
}

export interface FakeBridge extends KestryBridge {
  readonly calls: FakeCall[];
  /** Answers `name` from now on; a handler that throws makes the call reject with that value. */
  handle(name: string, handler: CommandHandler): void;
  /** A native event; delivered at once after ready(), else queued. */
  emit(name: string, payload: unknown): void;
  /** Names of the calls so far, in order ("invoke:get_settings", "window:minimize"). */
  callNames(): string[];
  /** Names of the commands called so far, in order. */
  commandNames(): string[];
  /** The arguments of every call of one command, in order. */
  argsOf(name: string): CommandArgs[];
  isReady(): boolean;
}

export function createFakeBridge(commands: Record<string, CommandHandler> = {}): FakeBridge {
  const handlers = new Map<string, CommandHandler>(Object.entries(commands));
  const listeners = new Map<string, Set<EventHandler>>();
  const queued: Array<[string, string]> = [];
  const calls: FakeCall[] = [];
  let ready = false;

  const answer = async (name: string, args: CommandArgs, missing: string) => {
    const handler = handlers.get(name);
    if (!handler) throw missing;
    return handler(args);
  };

  const bridge: FakeBridge = {
    calls,
    invoke(name, args = {}) {
      calls.push({ kind: 'invoke', name, args });
      return answer(name, args, `Command ${name} not found`);
    },
    window(op: WindowOp, args = {}) {
      calls.push({ kind: 'window', name: op, args });
      if (!WINDOW_OPS.includes(op)) return Promise.reject(`Command ${op} not allowed by ACL`);
      return answer(`window:${op}`, args, '').catch((error) => {
        if (error === '') return op === 'isMaximized' || op === 'isFocused' ? false : null;
        throw error;
      });
    },
    listen(name, handler) {
      let set = listeners.get(name);
      if (!set) listeners.set(name, (set = new Set()));
      set.add(handler);
      return Promise.resolve(() => {
        set.delete(handler);
      });
    },
    dispatch(name, payloadJson) {
      const payload = JSON.parse(payloadJson);
      for (const handler of [...(listeners.get(name) ?? [])]) handler(payload);
    },
    ready() {
      ready = true;
      for (const [name, json] of queued.splice(0)) bridge.dispatch(name, json);
    },
    handle(name, handler) {
      handlers.set(name, handler);
    },
    emit(name, payload) {
      const json = JSON.stringify(payload ?? null);
      if (ready) bridge.dispatch(name, json);
      else queued.push([name, json]);
    },
    callNames() {
      return calls.map((call) => `${call.kind}:${call.name}`);
    },
    commandNames() {
      return calls.filter((call) => call.kind === 'invoke').map((call) => call.name);
    },
    argsOf(name) {
      return calls.filter((call) => call.kind === 'invoke' && call.name === name).map((call) => call.args);
    },
    isReady() {
      return ready;
    },
  };
  return bridge;
}
