// The light or dark theme shown: the stored mode when it is "light" or "dark", else the
// operating system's theme as the native side reports it (the web view's colour-scheme
// preference until it answers). The theme-mode component keeps the mode.
import { setMode, userPrefersMode } from 'mode-watcher';
import { kestryAPI } from '$lib/client/kestry-api';
import { preferredColorScheme } from '$lib/client/api-app';
import { workspace } from '$lib/workspace';

export type Theme = 'light' | 'dark';

export function currentMode(): 'light' | 'dark' | 'system' {
  return userPrefersMode.current ?? 'system';
}

/** Runs `change` with CSS transitions off, so a theme switch does not animate every colour. */
function withoutTransitions(change: () => void): void {
  const style = document.createElement('style');
  style.textContent = '*,*::before,*::after{transition:none!important}';
  document.head.appendChild(style);
  change();
  void getComputedStyle(document.body).opacity;
  requestAnimationFrame(() => style.remove());
}

export function applyTheme(theme: Theme): void {
  workspace.settings.theme = theme;
  const root = document.documentElement;
  if (root.classList.contains('dark') === (theme === 'dark') && root.style.colorScheme === theme) return;
  withoutTransitions(() => {
    root.classList.toggle('dark', theme === 'dark');
    root.style.colorScheme = theme;
  });
}

/** Applies a mode the user chose: an explicit theme, or the web view's preference for "system". */
export function applyMode(mode: string): void {
  applyTheme(mode === 'dark' || mode === 'light' ? mode : preferredColorScheme());
}

/** A mode picked on a screen: kept, and shown at once; for "system" the native side is asked. */
export function chooseMode(mode: 'light' | 'dark' | 'system'): void {
  setMode(mode);
  applyMode(mode);
  if (mode !== 'system') return;
  void kestryAPI.getSystemTheme().then((theme) => {
    if (currentMode() === 'system') applyTheme(theme);
  });
}

/** Follows the system while the mode is "system"; returns the function that stops it. */
export function followSystemTheme(): () => void {
  const whileSystem = (theme: Theme) => {
    if (currentMode() === 'system') applyTheme(theme);
  };
  if (currentMode() === 'system') {
    applyTheme(preferredColorScheme());
    void kestryAPI.getSystemTheme().then(whileSystem);
  }
  const media = typeof window.matchMedia === 'function' ? window.matchMedia('(prefers-color-scheme: dark)') : null;
  const onMedia = () => whileSystem(preferredColorScheme());
  media?.addEventListener?.('change', onMedia);
  let stopNative: (() => void) | null = null;
  let stopped = false;
  void kestryAPI.listenThemeChanged(whileSystem).then((stop) => {
    if (stopped) stop();
    else stopNative = stop;
  });
  return () => {
    stopped = true;
    media?.removeEventListener?.('change', onMedia);
    stopNative?.();
  };
}
