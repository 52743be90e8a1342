// The vault: status, set-up, unlocking and factors.
import { invoke } from './bridge';
import { orFallback, quietly } from './call';
import { lockedDefaultStatus } from './fallbacks';
import type { SecurityStatus } from './types';

const status = (name: string, args?: Record<string, unknown>) => invoke<SecurityStatus>(name, args);

async function checkWorkspaceStatus(): Promise<SecurityStatus> {
  try {
    return await status('check_workspace_status');
  } catch (error) {
    console.error('checkWorkspaceStatus error:', error);
    return lockedDefaultStatus();
  }
}

const setupWorkspace = (masterPassword: string, enableBiometrics = false) =>
  status('setup_workspace', { masterPassword, enableBiometrics });
const setupWorkspaceAdvanced = (payload: Record<string, unknown>) => status('setup_workspace_advanced', { payload });
const updateWorkspaceSecuritySettings = (payload: Record<string, unknown>) =>
  status('update_workspace_security_settings', { payload });
const disableWorkspaceSecurity = () => status('disable_workspace_security');
const lockWorkspace = () => status('lock_workspace');

export const vaultApi = {
  checkWorkspaceStatus,
  checkVaultStatus: checkWorkspaceStatus,
  setupWorkspace,
  setupVault: setupWorkspace,
  setupWorkspaceAdvanced,
  setupVaultAdvanced: setupWorkspaceAdvanced,
  updateWorkspaceSecuritySettings,
  updateSecuritySettings: updateWorkspaceSecuritySettings,
  disableWorkspaceSecurity,
  disableVaultSecurity: disableWorkspaceSecurity,
  verifyPasswordStep: (password: string) =>
    invoke<{ success: boolean; stepToken?: string | null }>('verify_password_step', { password }),
  unlockWithPassword: (password: string) => status('unlock_with_password', { password }),
  unlockWithBiometrics: (stepToken?: string | null) => status('unlock_with_biometrics', { stepToken: stepToken ?? null }),
  unlockWithPasskey: (stepToken?: string | null) => status('unlock_with_passkey', { stepToken: stepToken ?? null }),
  lockWorkspace,
  lockVault: lockWorkspace,
  changeMasterPassword: (oldPass: string, newPass: string) => status('change_master_password', { oldPass, newPass }),
  enableBiometrics: () => status('enable_biometrics'),
  disableBiometrics: () => status('disable_biometrics'),
  registerPasskey: () => status('register_passkey'),
  disablePasskey: () => status('disable_passkey'),
  isBiometricsAvailable: () => orFallback('is_biometrics_available', undefined, false),
  isPasskeyAvailable: () => orFallback('is_passkey_available', undefined, false),
  verifyBiometricPrompt: (reason?: string) => invoke<boolean>('verify_biometric_prompt', { reason }),
  logSecurityDebug: (message: string, data?: unknown) => quietly('security_debug_log', { message, data: data ?? null }),
};
