import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import type { SecurityStatus } from '$lib/client/types';
import { workspace } from '$lib/workspace';
import { UNLOCKED, fakeWorkspace, type Running } from '$lib/workspace/store-fixture';
import { VaultSecurity } from '$lib/workspace/vault-security.svelte';
import LockScreen from './LockScreen.svelte';

const LOCKED: SecurityStatus = {
  ...UNLOCKED,
  isSetup: true,
  isLocked: true,
  hasPassword: true,
  selectedAuthTypes: ['password'],
  autoLockMinutes: 15,
};

let fake: Omit<Running, 'store'>;
let screen: ReturnType<typeof mount> | null = null;

beforeAll(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  fake = fakeWorkspace();
  await workspace.lifecycle.initWorkspace();
});
beforeEach(() => {
  vi.useFakeTimers();
  fake.bridge.calls.length = 0;
  fake.bridge.handle('refresh_network_security_status', () => ({}));
});
afterEach(() => {
  if (screen) unmount(screen);
  screen = null;
  document.body.innerHTML = '';
  vi.useRealTimers();
});
afterAll(() => vi.restoreAllMocks());

function show(status: SecurityStatus) {
  workspace.security.takeSecurityStatus(status);
  fake.bridge.handle('check_workspace_status', () => status);
  screen = mount(LockScreen, { target: document.body });
  flushSync();
}

const text = () => document.body.textContent?.replace(/\s+/g, ' ') ?? '';
const buttons = () => [...document.querySelectorAll('button')].map((b) => b.textContent?.trim()).filter(Boolean);
const field = () => document.querySelector<HTMLInputElement>('#unlock-pass');
async function typeAndSubmit(password: string) {
  const input = field()!;
  input.value = password;
  input.dispatchEvent(new Event('input', { bubbles: true }));
  input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  await vi.advanceTimersByTimeAsync(0);
  flushSync();
}

describe('the lock screen by status', () => {
  it.each([
    ['single, with a password', LOCKED, 'Password', ['Unlock Workspace']],
    [
      'single, with a password and biometrics',
      { ...LOCKED, hasBiometrics: true, biometricsAvailable: true, remainingLockoutSeconds: 5 },
      'Password',
      ['Try again in 5 seconds', 'Biometrics'],
    ],
    ['two-step', { ...LOCKED, authMode: 'two_step', hasPasskey: true }, 'Step 1: Password', ['Continue to Step 2']],
    [
      'biometrics only',
      { ...LOCKED, hasPassword: false, selectedAuthTypes: ['biometrics'], hasBiometrics: true, biometricsAvailable: true, remainingLockoutSeconds: 5 },
      null,
      ['Unlock with Biometrics'],
    ],
  ])('%s', (_, status, label, shown) => {
    show(status as SecurityStatus);
    expect(document.querySelector('label[for="unlock-pass"]')?.textContent?.trim().startsWith(label ?? '-') ?? null).toBe(label ? true : null);
    expect(buttons().filter((b) => !/^(Show|Hide) password$/.test(b!))).toEqual(shown);
  });

  it('refuses an empty password without asking the native side', async () => {
    show(LOCKED);
    await typeAndSubmit('   ');
    expect(text()).toContain('Please enter your master password');
    expect(fake.commands()).not.toContain('unlock_with_password');
  });

  it('counts a lock-out of 30 s down with the field disabled, then reads the status again', async () => {
    show(LOCKED);
    fake.bridge.handle('unlock_with_password', () => LOCKED);
    fake.bridge.handle('check_workspace_status', () => ({ ...LOCKED, failedAttempts: 4, remainingLockoutSeconds: 30 }));
    await typeAndSubmit('wrong');
    expect(text()).toContain('Kestry is Temporarily Locked');
    expect(text()).toContain('Try again in: 30 seconds');
    expect(field()!.disabled).toBe(true);
    await vi.advanceTimersByTimeAsync(1000);
    flushSync();
    expect(text()).toContain('Try again in: 29 seconds');
    fake.bridge.handle('check_workspace_status', () => LOCKED);
    const reads = fake.commands().filter((c) => c === 'check_workspace_status').length;
    await vi.advanceTimersByTimeAsync(29_000);
    flushSync();
    expect(text()).not.toContain('Temporarily Locked');
    expect(field()!.disabled).toBe(false);
    expect(fake.commands().filter((c) => c === 'check_workspace_status').length).toBe(reads + 1);
  });

  it('keeps the lock screen when the status after a failure cannot be read', async () => {
    show(LOCKED);
    fake.bridge.handle('unlock_with_password', () => Promise.reject('wrong password'));
    fake.bridge.handle('check_workspace_status', () => Promise.reject('no answer'));
    await typeAndSubmit('wrong');
    expect([workspace.security.isLocked, text().includes('Incorrect master password')]).toEqual([true, true]);
  });

  it('moves to the second step and asks for biometrics 300 ms later', async () => {
    show({ ...LOCKED, authMode: 'two_step', hasBiometrics: true, biometricsAvailable: true });
    fake.bridge.handle('verify_password_step', () => ({ success: true, stepToken: 'step-1' }));
    fake.bridge.handle('unlock_with_biometrics', () => LOCKED);
    await typeAndSubmit('right');
    expect(text()).toContain('Step 2: Platform or Hardware Authentication');
    expect(fake.commands()).not.toContain('unlock_with_biometrics');
    await vi.advanceTimersByTimeAsync(300);
    expect(fake.argsOf('unlock_with_biometrics')).toEqual([{ stepToken: 'step-1' }]);
  });
});

describe('the idle lock', () => {
  // A vault of its own: the workspace's timer was installed at start-up, on real timers.
  const UNLOCKED_VAULT: SecurityStatus = { ...LOCKED, isLocked: false };

  it.each([
    [15, 14 * 60_000 + 55_000, false],
    [15, 15 * 60_000, true],
    [1, 60_000, true],
    [0, 24 * 60 * 60_000, false],
  ])('set to %d min, after %d ms without activity: locked %s (checked every 5 s)', async (minutes, idle, locks) => {
    const security = new VaultSecurity();
    security.takeSecurityStatus({ ...UNLOCKED_VAULT, autoLockMinutes: minutes });
    fake.bridge.handle('lock_workspace', () => LOCKED);
    security.noteActivity(Date.now());
    security.setupIdleAutoLockTimer();
    await vi.advanceTimersByTimeAsync(idle);
    expect(fake.commands().includes('lock_workspace')).toBe(locks);
  });

  it('shows a failed lock on the lock screen and tries again at the next check', async () => {
    const security = new VaultSecurity();
    security.takeSecurityStatus({ ...UNLOCKED_VAULT, autoLockMinutes: 1 });
    fake.bridge.handle('lock_workspace', () => Promise.reject('database busy'));
    security.noteActivity(Date.now());
    security.setupIdleAutoLockTimer();
    await vi.advanceTimersByTimeAsync(60_000);
    expect([security.isLocked, security.workspaceSecurityStatus.isLocked, security.lockFailure]).toEqual([
      true,
      false,
      'Could not lock the vault: database busy',
    ]);
    fake.bridge.handle('lock_workspace', () => LOCKED);
    await vi.advanceTimersByTimeAsync(5000);
    expect([security.isLocked, security.workspaceSecurityStatus.isLocked, security.lockFailure]).toEqual([true, true, '']);
  });
});
