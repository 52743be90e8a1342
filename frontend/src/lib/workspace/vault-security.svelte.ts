// The vault that may lock the workspace: its status as the native side reports it, the idle
// time after which it locks, the step of a vault flow in progress, and the operations of the
// lock screen, the vault settings and onboarding, each answering one result record. A status
// that could not be read changes nothing, on every path.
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

/** What every vault operation answers; nothing is thrown to the screens. */
export interface VaultResult {
  success: boolean;
  error?: string;
}

export const IDLE_CHECK_MS = 5000;
const ACTIVITY_WRITE_MS = 10_000;

/** The failure's own message when it carries one; the native side rejects with bare texts. */
function failureText(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** A reply that should be a status; anything else is a failure, and changes nothing. */
async function statusOf(reply: Promise<SecurityStatus>): Promise<SecurityStatus> {
  const status = await reply;
  if (!status || typeof status !== 'object' || typeof status.isSetup !== 'boolean') throw new Error('');
  return status;
}

/** What the vault needs of the rest of the workspace: loading it once it is open. */
export interface VaultHooks {
  loadWorkspace(): Promise<void>;
}

export class VaultSecurity {
  workspaceSecurityStatus = $state<SecurityStatus>(defaultSecurityStatus());
  autoLockMinutes = $state(15);
  lastUserActivity = $state(Date.now());
  isCheckingWorkspaceSecurity = $state(true);
  activeStepToken = $state<string | null>(null);
  /** Why the last lock failed; while set the lock screen covers the workspace all the same. */
  lockFailure = $state('');
  private idleTimer: ReturnType<typeof setInterval> | null = null;
  private lastActivityWrite = 0;

  constructor(private readonly hooks: VaultHooks = { loadWorkspace: async () => {} }) {
    const autoLock = readStoredInteger('kestry_autolock_minutes');
    if (autoLock !== null && autoLock >= 0) this.autoLockMinutes = autoLock;
  }

  /** A vault is set up and locked (or a lock failed): nothing of the workspace is read or shown. */
  get isLocked(): boolean {
    return (this.workspaceSecurityStatus.isSetup && this.workspaceSecurityStatus.isLocked) || this.lockFailure !== '';
  }

  /** The vault status; a status that could not be read changes nothing, so a lock screen stays. */
  async refreshWorkspaceSecurityStatus(): Promise<SecurityStatus> {
    const status = await kestryAPI.checkWorkspaceStatus();
    if (isFallbackStatus(status)) return this.workspaceSecurityStatus;
    this.takeSecurityStatus(status);
    return status;
  }

  checkWorkspaceSecurity(): Promise<SecurityStatus> {
    return this.refreshWorkspaceSecurityStatus();
  }

  takeSecurityStatus(status: SecurityStatus): void {
    this.workspaceSecurityStatus = status;
    writeStored('kestry_workspace_security_setup', status.isSetup ? 'true' : 'false');
    if (typeof status.autoLockMinutes === 'number') this.autoLockMinutes = status.autoLockMinutes;
  }

  setAutoLockMinutes(minutes: number): void {
    this.autoLockMinutes = minutes;
    writeStored('kestry_autolock_minutes', String(minutes));
  }

  // ---- Opening ----

  /** Takes a reply that should open the vault; a reply still locked is the given failure. */
  private async opened(reply: Promise<SecurityStatus>, fallback: string): Promise<VaultResult> {
    try {
      const status = await statusOf(reply);
      this.takeSecurityStatus(status);
      if (status.isSetup && status.isLocked) return { success: false, error: fallback };
      this.activeStepToken = null;
      this.lockFailure = '';
      this.lastUserActivity = Date.now();
      await this.hooks.loadWorkspace();
      return { success: true };
    } catch (error) {
      return { success: false, error: failureText(error, fallback) };
    }
  }

  async verifyPasswordStep(password: string): Promise<VaultResult & { stepToken?: string | null }> {
    try {
      const answer = await kestryAPI.verifyPasswordStep(password);
      if (!answer?.success) return { success: false, error: 'Incorrect master password' };
      this.activeStepToken = answer.stepToken ?? null;
      return { success: true, stepToken: this.activeStepToken };
    } catch (error) {
      return { success: false, error: failureText(error, 'Incorrect master password') };
    }
  }

  unlockWithPassword(password: string): Promise<VaultResult> {
    return this.opened(kestryAPI.unlockWithPassword(password), 'Incorrect master password');
  }

  unlockWithBiometrics(stepToken?: string | null): Promise<VaultResult> {
    return this.opened(kestryAPI.unlockWithBiometrics(stepToken ?? this.activeStepToken), 'Biometric verification failed');
  }

  unlockWithPasskey(stepToken?: string | null): Promise<VaultResult> {
    return this.opened(kestryAPI.unlockWithPasskey(stepToken ?? this.activeStepToken), 'Passkey verification failed');
  }

  async verifyBiometricsLive(reason: string): Promise<VaultResult> {
    try {
      return (await kestryAPI.verifyBiometricPrompt(reason)) === true
        ? { success: true }
        : { success: false, error: 'Biometric verification failed' };
    } catch (error) {
      return { success: false, error: failureText(error, 'Biometric verification failed') };
    }
  }

  // ---- Setting up and changing ----

  setupWorkspace(password: string, enableBiometrics = false): Promise<VaultResult> {
    return this.secured(kestryAPI.setupWorkspace(password, enableBiometrics));
  }

  /** Secures the workspace with a vault. */
  setupWorkspaceAdvanced(payload: Record<string, unknown>): Promise<VaultResult> {
    return this.secured(kestryAPI.setupWorkspaceAdvanced(payload));
  }

  private async secured(reply: Promise<SecurityStatus>): Promise<VaultResult> {
    try {
      const status = await statusOf(reply);
      if (!status.isSetup) return { success: false, error: 'Failed to secure workspace' };
      this.takeSecurityStatus(status);
      if (!status.isLocked) {
        this.lastUserActivity = Date.now();
        this.activeStepToken = null;
        await this.hooks.loadWorkspace();
      }
      return { success: true };
    } catch (error) {
      return { success: false, error: failureText(error, 'Failed to secure workspace') };
    }
  }

  /** A call whose answer is the new status. */
  private async changed(reply: () => Promise<SecurityStatus>, fallback: string): Promise<VaultResult> {
    try {
      this.takeSecurityStatus(await statusOf(reply()));
      return { success: true };
    } catch (error) {
      return { success: false, error: failureText(error, fallback) };
    }
  }

  updateSecuritySettings(payload: Record<string, unknown>): Promise<VaultResult> {
    return this.changed(() => kestryAPI.updateWorkspaceSecuritySettings(payload), 'Failed to update security settings');
  }

  changeMasterPassword(oldPass: string, newPass: string): Promise<VaultResult> {
    return this.changed(() => kestryAPI.changeMasterPassword(oldPass, newPass), 'Failed to change master password');
  }

  toggleBiometrics(enable: boolean): Promise<VaultResult> {
    return this.changed(() => (enable ? kestryAPI.enableBiometrics() : kestryAPI.disableBiometrics()), 'Failed to toggle biometrics');
  }

  togglePasskey(enable: boolean): Promise<VaultResult> {
    return this.changed(() => (enable ? kestryAPI.registerPasskey() : kestryAPI.disablePasskey()), 'Failed to toggle passkey');
  }

  async disableWorkspaceSecurity(): Promise<VaultResult> {
    try {
      this.takeSecurityStatus(await statusOf(kestryAPI.disableWorkspaceSecurity()));
      writeStored('kestry_workspace_security_setup', 'false');
      this.activeStepToken = null;
      await this.hooks.loadWorkspace();
      return { success: true };
    } catch (error) {
      return { success: false, error: failureText(error, 'Failed to disable workspace security') };
    }
  }

  // ---- Locking ----

  /**
   * Locks the vault. A lock that failed is not taken for one: the lock screen covers the
   * workspace and says why, and the next idle check tries again.
   */
  async lockWorkspace(): Promise<void> {
    this.activeStepToken = null;
    try {
      this.takeSecurityStatus(await statusOf(kestryAPI.lockWorkspace()));
      this.lockFailure = '';
    } catch (error) {
      console.error('Error locking workspace:', error);
      this.lockFailure = `Could not lock the vault: ${errorText(error) || 'no status came back'}`;
    }
  }

  /** Records the user's activity; the start-up's inactivity rule reads it from storage. */
  noteActivity(now = Date.now()): void {
    this.lastUserActivity = now;
    if (now - this.lastActivityWrite > ACTIVITY_WRITE_MS) {
      this.lastActivityWrite = now;
      writeStored('kestry_last_activity_timestamp', String(now));
    }
  }

  /** One idle check: locks an open vault after the time without activity, or retries a failed lock. */
  async checkIdle(now = Date.now()): Promise<void> {
    const status = this.workspaceSecurityStatus;
    if (!status.isSetup || status.isLocked) return;
    if (this.lockFailure) return this.lockWorkspace();
    const limit = typeof status.autoLockMinutes === 'number' ? status.autoLockMinutes : this.autoLockMinutes;
    if (limit > 0 && (now - this.lastUserActivity) / 60_000 >= limit) await this.lockWorkspace();
  }

  /** The idle auto-lock: installed once at start-up. */
  setupIdleAutoLockTimer(): void {
    if (this.idleTimer || typeof window === 'undefined') return;
    const active = () => this.noteActivity();
    for (const name of ['mousemove', 'keydown', 'click', 'scroll']) window.addEventListener(name, active, { passive: true });
    this.idleTimer = setInterval(() => void this.checkIdle(), IDLE_CHECK_MS);
  }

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
