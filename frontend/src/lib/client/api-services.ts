// Sync, connectivity, network isolation, updates, import and feedback.
import { invoke } from './bridge';
import { loggedOrReject, orFallback } from './call';
import { emptySyncReport, unavailableNetworkStatus } from './fallbacks';
import type { AirGapStatus, SyncReport } from './types';

/** Update failures reject with a text: the error itself when it is one, else its message. */
async function updateStep(name: string, log: string, fallback: string): Promise<unknown> {
  try {
    return await invoke(name);
  } catch (error) {
    console.error(log, error);
    if (typeof error === 'string') throw error;
    const message = (error as { message?: unknown } | null)?.message;
    throw typeof message === 'string' && message ? message : fallback;
  }
}

async function getNetworkSecurityStatus(): Promise<AirGapStatus> {
  try {
    return await invoke<AirGapStatus>('get_network_security_status');
  } catch (error) {
    console.error('Error getting network security status:', error);
    return unavailableNetworkStatus();
  }
}

export const servicesApi = {
  getWorkspaceSyncConflicts: () => orFallback<Record<string, unknown>[]>('get_workspace_sync_conflicts', undefined, []),
  resolveWorkspaceSyncConflict: (conflictId: string, resolvedContent?: string | null) =>
    invoke<void>('resolve_workspace_sync_conflict', { conflictId, resolvedContent: resolvedContent ?? null }),
  syncWorkspaceNow: () => orFallback<SyncReport>('sync_workspace_now', undefined, emptySyncReport()),
  checkNetworkConnectivity: () => invoke<boolean>('check_network_connectivity'),
  getNetworkSecurityStatus,
  refreshNetworkSecurityStatus: () => invoke<AirGapStatus>('refresh_network_security_status'),
  checkForUpdates: () => loggedOrReject<Record<string, unknown>>('check_for_updates', undefined, 'Error checking for updates:'),
  downloadUpdate: () => updateStep('download_update', 'Error downloading update:', 'Failed to download update'),
  applyUpdate: () => updateStep('apply_update', 'Error applying update:', 'Failed to apply update'),
  installUpdate: () => updateStep('install_update', 'Error installing update:', 'Failed to install update'),
  selectImportSource: (platform: string) => invoke<string | null>('select_import_source', { platform }),
  inspectImportSource: (platform: string, path: string) =>
    invoke<Record<string, unknown>>('inspect_import_source', { platform, path }),
  executeImport: (platform: string, path: string, targetSubfolder?: string | null) =>
    invoke<Record<string, unknown>>('execute_import', { platform, path, targetSubfolder: targetSubfolder ?? null }),
  cancelImport: () => invoke<void>('cancel_import'),
  submitFeedback: (payload: Record<string, unknown>) =>
    invoke<{ success: boolean; message: string }>('submit_feedback', { payload }),
};
