// Test fixture: a workspace store started against the fake bridge, whose notes live in an
// in-memory folder. Tests replace single commands with `bridge.handle`.
import { afterEach, beforeEach, vi } from 'vitest';
import { kestryAPI } from '$lib/client/kestry-api';
import { createFakeBridge, type CommandHandler, type FakeBridge } from '$lib/client/fake-bridge';
import { createFakeNotes, type FakeNotes } from '$lib/client/fake-notes';
import type { SecurityStatus } from '$lib/client/types';
import { WorkspaceStore } from './workspace-store';

export const UNLOCKED: SecurityStatus = {
  isSetup: false,
  isLocked: false,
  authMode: 'single',
  selectedAuthTypes: [],
  hasPassword: false,
  hasBiometrics: false,
  hasPasskey: false,
  biometricsAvailable: false,
  passkeyAvailable: false,
  lockOnLaunch: false,
  autoLockMinutes: 15,
};

export interface Running {
  store: WorkspaceStore;
  bridge: FakeBridge;
  notes: FakeNotes;
  /** Names of the commands called so far. */
  commands(): string[];
  /** The arguments of every call of one command. */
  argsOf(name: string): Record<string, unknown>[];
}

export interface FixtureOptions {
  workspacePath?: string;
  pages?: Record<string, string>;
  folders?: string[];
  notes?: FakeNotes;
  commands?: Record<string, CommandHandler>;
  settings?: Record<string, unknown>;
}

export function fakeWorkspace(options: FixtureOptions = {}): Omit<Running, 'store'> {
  const workspacePath = options.workspacePath ?? '/home/ann/Notes';
  const notes = options.notes ?? createFakeNotes({ pages: options.pages ?? { Welcome: '' }, folders: options.folders });
  const bridge = createFakeBridge({
    get_bootstrap_state: () => ({
      authStatus: UNLOCKED,
      settings: { workspacePath, hasCompletedOnboarding: true, ...options.settings },
      tree: notes.tree(),
      userProfile: null,
      isWorkspaceInitialized: true,
    }),
    get_workspace_path: () => workspacePath,
    is_workspace_initialized: () => true,
    validate_workspace_path: ({ path }) => path,
    initialize_workspace: () => null,
    get_settings: () => ({ workspacePath }),
    save_settings: () => null,
    get_scoped_tasks: () => [],
    get_scoped_events: () => [],
    get_scope_tree: () => [],
    get_calendars: () => [],
    get_tags: () => [],
    create_tag: () => null,
    get_tagged_items: () => [],
    close_app: () => new Promise(() => {}),
    ...notes.handlers,
    ...options.commands,
  });
  window.__kestryBridge = bridge;
  return {
    bridge,
    notes,
    commands: () => bridge.commandNames(),
    argsOf: (name) => bridge.argsOf(name),
  };
}

/** A store that has started in a workspace with the given pages. */
export async function runningStore(options: FixtureOptions = {}): Promise<Running> {
  const fake = fakeWorkspace(options);
  const store = new WorkspaceStore();
  await store.lifecycle.initWorkspace();
  return { ...fake, store };
}

/**
 * Each test of the file starts with empty local storage and a console that stays quiet (the
 * store logs every failure a test provokes); the spies are there to check what was logged.
 */
export function quietStoreTests(): { errors: () => ReturnType<typeof vi.spyOn> } {
  let errors: ReturnType<typeof vi.spyOn>;
  let warnings: ReturnType<typeof vi.spyOn>;
  beforeEach(() => {
    localStorage.clear();
    errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    warnings = vi.spyOn(console, 'warn').mockImplementation(() => {});
  });
  afterEach(() => {
    errors.mockRestore();
    warnings.mockRestore();
    kestryAPI.registerWorkspaceFlushHook(null);
  });
  return { errors: () => errors };
}
