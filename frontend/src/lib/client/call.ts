// The failure forms of the command client: each method picks one.
import { invoke, type CommandArgs } from './bridge';

/** Resolves to the command's value, or to `fallback` when it fails (logged when a prefix is given). */
export async function orFallback<T>(name: string, args: CommandArgs | undefined, fallback: T, log?: string): Promise<T> {
  try {
    return await invoke<T>(name, args);
  } catch (error) {
    if (log) console.error(log, error);
    return fallback;
  }
}

/** Resolves to nothing; a failure is logged (or dropped without a prefix). */
export async function quietly(name: string, args: CommandArgs | undefined, log?: string): Promise<void> {
  try {
    await invoke(name, args);
  } catch (error) {
    if (log) console.error(log, error);
  }
}

/** Resolves to the command's value; a failure is logged and rejects with the same error. */
export async function loggedOrReject<T>(name: string, args: CommandArgs | undefined, log: string): Promise<T> {
  try {
    return await invoke<T>(name, args);
  } catch (error) {
    console.error(log, error);
    throw error;
  }
}

/** Resolves to true, or false when the command fails (logged). */
export async function succeeded(name: string, args: CommandArgs | undefined, log: string): Promise<boolean> {
  try {
    await invoke(name, args);
    return true;
  } catch (error) {
    console.error(log, error);
    return false;
  }
}

/** A workspace path without one trailing ".kestry" data-folder component. */
export function withoutDataFolder(path: string): string {
  return path.replace(/[\\/]\.kestry[\\/]*$/, '');
}
