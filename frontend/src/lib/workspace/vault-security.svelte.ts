// The vault that may lock the workspace: its status as the native side reports it, the idle
// time after which it locks, and the step of a vault flow in progress.
import { errorText } from '$lib/client/bridge';
import { isFallbackStatus } from '$lib/client/fallbacks';
import { kestryAPI } from '$lib/client/kestry-api';
import type { SecurityStatus } from '$lib/client/types';
import { readStored, readStoredInteger, writeStored } from '$lib/stores/storage';

export function defaultSecurityStatus(): SecurityStatus {
  return {
    isSetup: readStored('kestry_workspace_security_setup') !== 'false',
    isLocked: true,
    hasPassword: false,
    hasBiometrics: false,
    hasPasskey: false,
    biometricsAvailable: false,
    passkeyAvailable: false,
    lockOnLaunch: true,
    autoLockMinutes: 15,
    authMode: 'single',
    selectedAuthTypes: [],
  };
}

export class VaultSecurity {
  workspaceSecurityStatus = $state<SecurityStatus>(defaultSecurityStatus());
  autoLockMinutes = $state(15);
  lastUserActivity = $state(Date.now());
  isCheckingWorkspaceSecurity = $state(true);
  activeStepToken = $state<string | null>(null);

  constructor() {
    const autoLock = readStoredInteger('kestry_autolock_minutes');
    if (autoLock !== null && autoLock >= 0) this.autoLockMinutes = autoLock;
  }

  /** A vault is set up and locked: nothing of the workspace is read or shown. */
  get isLocked(): boolean {
    return this.workspaceSecurityStatus.isSetup && this.workspaceSecurityStatus.isLocked;
  }

  /** The vault status; a status that could not be read changes nothing, so a lock screen stays. */
  async refreshWorkspaceSecurityStatus(): Promise<SecurityStatus> {
    const status = await kestryAPI.checkWorkspaceStatus();
    if (isFallbackStatus(status)) return this.workspaceSecurityStatus;
    this.takeSecurityStatus(status);
    return status;
  }

  takeSecurityStatus(status: SecurityStatus): void {
    this.workspaceSecurityStatus = status;
    writeStored('kestry_workspace_security_setup', status.isSetup ? 'true' : 'false');
    if (typeof status.autoLockMinutes === 'number') this.autoLockMinutes = status.autoLockMinutes;
  }

  /** Secures the workspace with a vault; the vault screens build on this answer. */
  async setupWorkspaceAdvanced(payload: Record<string, unknown>): Promise<{ success: boolean; error?: string }> {
    try {
      this.takeSecurityStatus(await kestryAPI.setupWorkspaceAdvanced(payload));
      return { success: true };
    } catch (error) {
      return { success: false, error: errorText(error) };
    }
  }

  /** The idle auto-lock check; the vault screens build it. */
  setupIdleAutoLockTimer(): void {}

  // Older names kept by the screens.
  get vaultStatus() {
    return this.workspaceSecurityStatus;
  }
  get workspaceSecurity() {
    return this.workspaceSecurityStatus;
  }
  get isCheckingVault() {
    return this.isCheckingWorkspaceSecurity;
  }
}
