import { describe, expect, it } from 'vitest';
import {
  CHANGE_TEXTS,
  DEFAULT_SETUP_TEXTS,
  NEVER_LOCKED_OUT,
  ONBOARDING_TEXTS,
  advancedSetupProblem,
  authModeOf,
  factorLocked,
  initialFactors,
  passwordProblem,
  toggleFactor,
  type Factor,
} from './vault-rules';

describe('the password checks', () => {
  it.each([
    ['', '', DEFAULT_SETUP_TEXTS, 'Please enter a master password.'],
    ['    ', '    ', DEFAULT_SETUP_TEXTS, 'Please enter a master password.'],
    ['abc ', 'abc ', DEFAULT_SETUP_TEXTS, 'Master password must be at least 4 characters.'],
    ['abcd', 'abce', DEFAULT_SETUP_TEXTS, 'Master passwords do not match. Please verify both fields.'],
    ['abcd', 'abcd', DEFAULT_SETUP_TEXTS, null],
    ['abc', 'abc', ONBOARDING_TEXTS, 'Master password must be at least 4 characters long.'],
    ['', '', ONBOARDING_TEXTS, 'Please enter a master password to secure your workspace.'],
    ['abc', 'abc', CHANGE_TEXTS, 'New master password must be at least 4 characters'],
    ['new pass', 'new pas', CHANGE_TEXTS, 'New master passwords do not match'],
  ])('%j confirmed by %j reads %j', (password, confirmation, texts, problem) => {
    expect(passwordProblem(password, confirmation, texts)).toBe(problem);
  });
});

describe('the advanced selection', () => {
  it.each([
    [true, ['password', 'biometrics']],
    [false, ['password']],
  ])('with biometrics available %s, starts with %j', (available, factors) => {
    expect(initialFactors(available)).toEqual(factors);
    expect(advancedSetupProblem(initialFactors(available).filter((f) => f === 'password'), 'abcd', 'abcd', available)).toBeNull();
  });

  it.each<[Factor[], Factor, Factor[], string]>([
    [['password'], 'password', ['password'], ''],
    [['password', 'biometrics'], 'password', ['password', 'biometrics'], NEVER_LOCKED_OUT],
    [['password', 'biometrics'], 'biometrics', ['password'], ''],
    [['password'], 'passkey', ['password', 'passkey'], ''],
    [['passkey'], 'password', ['passkey', 'password'], ''],
    [['biometrics', 'passkey'], 'biometrics', ['passkey'], ''],
  ])('%j, clicking %s, gives %j', (selected, clicked, after, notice) => {
    expect(toggleFactor(selected, clicked)).toEqual({ selected: after, notice });
  });

  it('keeps a key picked before the password first, in two steps, the password waiting for the key', () => {
    const picked = toggleFactor(['passkey'], 'password').selected;
    expect([picked, authModeOf(picked)]).toEqual([['passkey', 'password'], 'two_step']);
    expect(factorLocked(picked, 1, (f) => f !== 'passkey')).toBe(true);
    expect(factorLocked(picked, 1, () => true)).toBe(false);
  });

  it.each<[Factor[], string, string, boolean, string | null]>([
    [[], '', '', true, 'Please select at least one authentication method.'],
    [['biometrics', 'passkey'], '', '', true, 'Master password is required when multiple factors are active to prevent lockout.'],
    [['password', 'passkey'], 'ab', 'ab', true, 'Master password must be at least 4 characters'],
    [['password', 'biometrics'], 'abcd', 'abcd', false, 'Platform biometrics (Biometrics) are not configured or available on this system.'],
    [['passkey'], '', '', false, null],
    [['password'], 'abcd', 'abcd', false, null],
  ])('saving %j (password %j) with biometrics %s: %j', (factors, password, confirmation, available, problem) => {
    expect(advancedSetupProblem(factors, password, confirmation, available)).toBe(problem);
  });
});
