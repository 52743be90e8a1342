// The checks and choices of the vault's forms (onboarding, set-up, password change) and what
// the lock screen offers for a status. Biometrics are "Biometrics" on this platform.
import type { SecurityStatus } from '$lib/client/types';

export const BIOMETRIC_LABEL = 'Biometrics';
export const MIN_PASSWORD_LENGTH = 4;

export type Factor = 'password' | 'biometrics' | 'passkey';

/** The three texts of a password form: empty, too short, not confirmed. */
export interface PasswordTexts {
  empty: string;
  short: string;
  mismatch: string;
}

export const ONBOARDING_TEXTS: PasswordTexts = {
  empty: 'Please enter a master password to secure your workspace.',
  short: 'Master password must be at least 4 characters long.',
  mismatch: 'Master passwords do not match. Please verify both fields.',
};
export const DEFAULT_SETUP_TEXTS: PasswordTexts = {
  empty: 'Please enter a master password.',
  short: 'Master password must be at least 4 characters.',
  mismatch: 'Master passwords do not match. Please verify both fields.',
};
export const FACTOR_TEXTS: PasswordTexts = {
  empty: 'Master password cannot be empty',
  short: 'Master password must be at least 4 characters',
  mismatch: 'Master passwords do not match',
};
export const CHANGE_TEXTS: PasswordTexts = {
  empty: 'New master password cannot be empty',
  short: 'New master password must be at least 4 characters',
  mismatch: 'New master passwords do not match',
};

/** The first thing wrong with a password and its confirmation, or null. */
export function passwordProblem(password: string, confirmation: string, texts: PasswordTexts): string | null {
  const trimmed = password.trim();
  if (!trimmed) return texts.empty;
  if (trimmed.length < MIN_PASSWORD_LENGTH) return texts.short;
  if (password !== confirmation) return texts.mismatch;
  return null;
}

export const passwordValid = (password: string, confirmation: string) => passwordProblem(password, confirmation, FACTOR_TEXTS) === null;

/**
 * The advanced form's first selection. Without a biometric reader the card cannot be chosen,
 * so it is not chosen for the user either: the password alone can always be saved.
 */
export const initialFactors = (biometricsAvailable: boolean): Factor[] =>
  biometricsAvailable ? ['password', 'biometrics'] : ['password'];

export const NEVER_LOCKED_OUT = 'Master Password is required when multiple factors are active to ensure you are never locked out.';

/** A click on a factor card: appended, removed, or refused with a notice. */
export function toggleFactor(selected: readonly Factor[], factor: Factor): { selected: Factor[]; notice: string } {
  if (!selected.includes(factor)) return { selected: [...selected, factor], notice: '' };
  if (selected.length === 1) return { selected: [...selected], notice: '' };
  if (factor === 'password') return { selected: [...selected], notice: NEVER_LOCKED_OUT };
  return { selected: selected.filter((f) => f !== factor), notice: '' };
}

export const authModeOf = (factors: readonly Factor[]) => (factors.length >= 2 ? 'two_step' : 'single');

/** Whether the factor at `index` waits for an earlier one that is not complete. */
export const factorLocked = (factors: readonly Factor[], index: number, complete: (f: Factor) => boolean) =>
  factors.slice(0, index).some((f) => !complete(f));

/** Why the advanced set-up cannot be saved, or null. */
export function advancedSetupProblem(
  factors: readonly Factor[],
  password: string,
  confirmation: string,
  biometricsAvailable: boolean,
): string | null {
  if (factors.length === 0) return 'Please select at least one authentication method.';
  if (factors.length >= 2 && !factors.includes('password'))
    return 'Master password is required when multiple factors are active to prevent lockout.';
  if (factors.includes('password')) {
    const problem = passwordProblem(password, confirmation, FACTOR_TEXTS);
    if (problem) return problem;
  }
  if (factors.includes('biometrics') && !biometricsAvailable)
    return `Platform biometrics (${BIOMETRIC_LABEL}) are not configured or available on this system.`;
  return null;
}

/** The time-lock choices, in minutes; 0 never locks. */
export const TIME_LOCK_OPTIONS: readonly [number, string][] = [
  [1, '1 min'],
  [5, '5 mins'],
  [15, '15 mins'],
  [30, '30 mins'],
  [60, '1 hour'],
  [240, '4 hours'],
  [0, 'Never'],
];

/** What the lock screen offers for a status, at step 1 or 2 of a two-step unlock. */
export interface LockScreenOffer {
  form: 'password-step' | 'second-step' | 'password' | 'buttons';
  biometrics: boolean;
  passkey: boolean;
}

export function lockScreenOffer(status: SecurityStatus, step: 1 | 2): LockScreenOffer {
  const biometrics = status.hasBiometrics && status.biometricsAvailable;
  const passkey = status.hasPasskey;
  if (status.authMode === 'two_step') return { form: step === 1 ? 'password-step' : 'second-step', biometrics, passkey };
  const password = status.hasPassword || status.selectedAuthTypes.includes('password');
  return { form: password ? 'password' : 'buttons', biometrics, passkey };
}
