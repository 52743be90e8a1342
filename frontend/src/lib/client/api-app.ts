// The application and its window: version, reveal, theme, title, the title-bar buttons and the
// close flow.
import { invoke, windowOp, type ResizeEdge } from './bridge';
import { orFallback, quietly } from './call';
import { emitLocal } from './local-bus';

/** The store's flush of pending saves; false when some edit could not be written. */
export type FlushHook = () => Promise<boolean | void>;
let flushHook: FlushHook | null = null;

export const SAVE_AND_EXIT = 'kestry-save-and-exit';

/** The web view's own colour-scheme preference ("dark" when it cannot be read). */
export function preferredColorScheme(): 'light' | 'dark' {
  try {
    if (typeof window === 'undefined' || typeof window.matchMedia !== 'function') return 'dark';
    return window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light';
  } catch {
    return 'dark';
  }
}

async function getSystemTheme(): Promise<'light' | 'dark'> {
  try {
    const theme = await invoke<string>('get_system_theme');
    if (theme === 'light' || theme === 'dark') return theme;
  } catch {
    // The web view's preference stands in below.
  }
  return preferredColorScheme();
}

async function setWindowTitle(title: string): Promise<void> {
  try {
    document.title = title;
  } catch {
    // No document (tests without one): the window title below still applies.
  }
  try {
    await windowOp('setTitle', { title });
  } catch {
    await quietly('set_window_title', { title });
  }
}

async function closeAppNative(): Promise<void> {
  windowOp('hide').catch(() => {});
  try {
    // The native side ends the process here and never answers.
    await invoke('close_app');
  } catch (error) {
    console.error('Close error:', error);
    await windowOp('destroy').catch(() => {});
  }
}

/**
 * Hides the window, asks every listener to save ("kestry-save-and-exit"), waits for the
 * store's flush of pending saves and only then ends the application. Never rejects: any
 * failure on the way still ends in `closeAppNative`.
 */
async function appClose(): Promise<void> {
  try {
    windowOp('hide').catch(() => {});
    await emitLocal(SAVE_AND_EXIT).catch(() => {});
    if (flushHook) {
      try {
        await flushHook();
      } catch (error) {
        console.error('Error flushing pending workspace saves on close:', error);
      }
    }
  } catch {
    // Whatever went wrong, the application still closes.
  }
  await closeAppNative();
}

/**
 * Asks every listener to save ("kestry-save-and-exit") and waits for the store's flush, as the
 * close does, without closing. False when some edit could not be written.
 */
async function saveEverything(): Promise<boolean> {
  await emitLocal(SAVE_AND_EXIT).catch(() => {});
  if (!flushHook) return true;
  try {
    return (await flushHook()) !== false;
  } catch (error) {
    console.error('Error flushing pending workspace saves:', error);
    return false;
  }
}

export const appApi = {
  getAppVersion: () => orFallback('get_app_version', undefined, '0.1.1', 'Error getting app version:'),
  getStartupMetrics: () =>
    orFallback<{ processStartMs: number; splashClosedMs: number } | null>('get_startup_metrics', undefined, null),
  closeSplashscreen: () => quietly('close_splashscreen', undefined, 'Error closing splashscreen:'),
  getSystemTheme,
  setWindowTitle,
  appMinimize: () => windowOp('minimize').then(() => undefined, (error) => console.error('Minimize error:', error)),
  appMaximize: () =>
    windowOp('toggleMaximize').then(() => undefined, (error) => console.error('Maximize error:', error)),
  appClose,
  saveEverything,
  closeAppNative,
  // The window has no native frame: the page's title bar and edges move and size it.
  startWindowDrag: () => windowOp('startDragging').then(() => undefined, () => undefined),
  startWindowResize: (edge: ResizeEdge) => windowOp('startResizing', { edge }).then(() => undefined, () => undefined),
  isWindowMaximized: () => windowOp<boolean>('isMaximized').then((value) => value === true, () => false),
  openUrl: (url: string) => windowOp<void>('openUrl', { url }),
  revealItem: (path: string) => windowOp<void>('revealItem', { path }),
  notify: (title: string, body?: string) => windowOp<void>('notify', { title, body }),
  registerWorkspaceFlushHook: (hook: FlushHook | null) => {
    flushHook = hook;
  },
};
