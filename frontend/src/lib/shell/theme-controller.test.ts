import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { userPrefersMode } from 'mode-watcher';
import { createFakeBridge, type FakeBridge } from '$lib/client/fake-bridge';
import { workspace } from '$lib/workspace';
import { chooseMode, followSystemTheme } from './theme-controller';

let bridge: FakeBridge;
let prefersDark = false;
const mediaListeners = new Set<() => void>();

beforeEach(() => {
  prefersDark = false;
  window.matchMedia = vi.fn().mockImplementation(() => ({
    get matches() {
      return prefersDark;
    },
    addEventListener: (_: string, fn: () => void) => mediaListeners.add(fn),
    removeEventListener: (_: string, fn: () => void) => mediaListeners.delete(fn),
  })) as never;
  bridge = createFakeBridge({ get_system_theme: () => 'dark' });
  window.__kestryBridge = bridge;
});
afterEach(() => {
  mediaListeners.clear();
  delete window.__kestryBridge;
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('theme controller', () => {
  it('follows the system while the mode is "system"', async () => {
    userPrefersMode.current = 'system';
    const stop = followSystemTheme();
    expect(workspace.settings.theme).toBe('light');
    await settle();
    expect(workspace.settings.theme).toBe('dark');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    bridge.ready();
    bridge.emit('kestry-theme-changed', 'light');
    expect(workspace.settings.theme).toBe('light');
    expect(document.documentElement.style.colorScheme).toBe('light');
    prefersDark = true;
    for (const fn of mediaListeners) fn();
    expect(workspace.settings.theme).toBe('dark');
    stop();
  });

  it('ignores the system while a theme is chosen', async () => {
    userPrefersMode.current = 'dark';
    workspace.settings.theme = 'dark';
    const stop = followSystemTheme();
    await settle();
    bridge.ready();
    bridge.emit('kestry-theme-changed', 'light');
    for (const fn of mediaListeners) fn();
    expect(workspace.settings.theme).toBe('dark');
    expect(bridge.commandNames()).not.toContain('get_system_theme');
    stop();
  });

  it('shows a chosen mode at once, and for "system" the theme the native side reports', async () => {
    chooseMode('dark');
    expect([userPrefersMode.current, document.documentElement.classList.contains('dark')]).toEqual(['dark', true]);
    chooseMode('light');
    expect([userPrefersMode.current, document.documentElement.classList.contains('dark')]).toEqual(['light', false]);
    chooseMode('system');
    expect(workspace.settings.theme).toBe('light');
    await settle();
    expect([userPrefersMode.current, workspace.settings.theme]).toEqual(['system', 'dark']);
  });
});
