// Subscriptions to the native side's events, and to the front end's own close event.
import { listenNative, type EventHandler, type Unsubscribe } from './bridge';
import { SAVE_AND_EXIT } from './api-app';
import { listenLocal } from './local-bus';
import type { AirGapStatus, WorkspaceChange, WorkspaceInvalidation, WorkspaceTree } from './types';

const noop: Unsubscribe = () => {};

/** Subscribes now and answers an unsubscribe function at once; it applies once subscribed. */
function listenNow(name: string, handler: EventHandler, log: string): Unsubscribe {
  let unsubscribe: Unsubscribe | null = null;
  let cancelled = false;
  listenNative(name, handler).then(
    (done) => {
      if (cancelled) done();
      else unsubscribe = done;
    },
    (error) => console.error(log, error),
  );
  return () => {
    cancelled = true;
    unsubscribe?.();
  };
}

async function listenOrNoop(name: string, handler: EventHandler): Promise<Unsubscribe> {
  try {
    return await listenNative(name, handler);
  } catch {
    return noop;
  }
}

export function normaliseWorkspaceChange(payload: unknown): WorkspaceChange {
  const p = (payload ?? {}) as Record<string, unknown>;
  const path = (p.workspacePath as string) || (p.vaultPath as string) || '';
  return {
    tree: Array.isArray(p.tree) ? (p.tree as WorkspaceTree) : null,
    workspacePath: path,
    vaultPath: path,
    // Only an explicit false means the folder is gone; that purges the session.
    isInitialized: p.isInitialized !== false,
    modifiedNotes: Array.isArray(p.modifiedNotes) ? (p.modifiedNotes as string[]) : [],
    renamedNotes: Array.isArray(p.renamedNotes) ? (p.renamedNotes as Array<[string, string]>) : [],
    tasksOrEventsChanged: p.tasksOrEventsChanged === true,
    conflictsDetected: typeof p.conflictsDetected === 'number' ? p.conflictsDetected : 0,
  };
}

function onWorkspaceChanged(handler: (change: WorkspaceChange) => void): Unsubscribe {
  return listenNow('workspace-changed', (payload) => handler(normaliseWorkspaceChange(payload)), 'Error setting onWorkspaceChanged listener:');
}

export const eventsApi = {
  /** Any native event, for the screens that subscribe directly. */
  listen: (name: string, handler: EventHandler) => listenNative(name, handler),
  onWorkspaceChanged,
  onVaultChanged: (handler: (change: Pick<WorkspaceChange, 'tree' | 'vaultPath' | 'workspacePath' | 'isInitialized'>) => void) =>
    onWorkspaceChanged(({ tree, vaultPath, workspacePath, isInitialized }) =>
      handler({ tree, vaultPath, workspacePath, isInitialized }),
    ),
  onWorkspaceInvalidated: (handler: (payload: WorkspaceInvalidation) => void) =>
    listenNow('workspace-invalidated', (payload) => handler(payload as WorkspaceInvalidation), 'Error setting onWorkspaceInvalidated listener:'),
  /** The native side added pages to the tree (its Markdown indexing pass); no payload. */
  onTreeChanged: (handler: () => void) => listenNow('kestry-tree-changed', () => handler(), 'Error setting onTreeChanged listener:'),
  onNetworkSecurityStatusChanged: (handler: (status: AirGapStatus) => void) =>
    listenNative('kestry-network-security-status', (payload) => handler(payload as AirGapStatus)),
  onUpdateProgress: (handler: (progress: { downloadedBytes: number; totalBytes: number; percent: number }) => void) =>
    listenNative('update-download-progress', (payload) => handler(payload as never)),
  onImportProgress: (
    handler: (progress: { current_index: number; total_items: number; current_file: string; percentage: number }) => void,
  ) => listenNative('import-progress', (payload) => handler(payload as never)),
  listenThemeChanged: (handler: (theme: 'light' | 'dark') => void) =>
    listenOrNoop('kestry-theme-changed', (payload) => {
      if (payload === 'light' || payload === 'dark') handler(payload);
    }),
  onCloseRequested: (handler: () => void) => listenOrNoop('kestry-close-requested', () => handler()),
  onSaveAndExitRequested: async (handler: () => void): Promise<Unsubscribe> => {
    try {
      return listenLocal(SAVE_AND_EXIT, () => handler());
    } catch {
      return noop;
    }
  },
};
