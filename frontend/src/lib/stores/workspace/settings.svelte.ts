// Onboarding (completing, skipping, resetting it) and the settings the store mirrors to the
// native configuration: the air gap, updates, Markdown mirroring, the local models and the
// purge of all pages.
import { setMode } from 'mode-watcher';
import { kestryAPI } from '$lib/client/kestry-api';
import { removeStored, writeStored } from '../storage';
import { WorkspaceLifecycle } from './lifecycle.svelte';
import { cleanWorkspaceSelectedPath, normalizeWorkspacePath } from '$lib/workspace/paths';

export interface OnboardingOptions {
  theme?: 'light' | 'dark' | 'system';
  networkProhibited?: boolean;
  enabledModels?: Record<string, boolean>;
  workspacePath?: string;
  vaultPath?: string;
  autoUpdatesEnabled?: boolean;
  security?: Record<string, unknown> & { masterPassword?: string };
}

const PURGED_KEYS = [
  'kestry_favorites',
  'kestry_hidden_pages',
  'kestry_last_tabs',
  'kestry_last_active_path',
  'kestry_recents',
  'kestry_page_stats',
  'kestry_last_closed_timestamp',
  'kestry_calendar_events',
  'kestry_schedule_tasks',
  'kestry_global_task_lists',
  'kestry_global_active_list_id',
  'kestry_right_sidebar_widgets',
  'kestry_productivity_groups',
  'kestry_expanded_folders',
];

export abstract class WorkspaceSettings extends WorkspaceLifecycle {
  // ---- Onboarding ----

  async completeOnboardingFlow(options: OnboardingOptions = {}): Promise<void> {
    if (options.theme) {
      setMode(options.theme);
      this.settings.theme = options.theme === 'system' ? await kestryAPI.getSystemTheme() : options.theme;
      this.settings.applyTheme();
    }
    const networkProhibited = options.networkProhibited ?? true;
    this.settings.isNetworkCut = networkProhibited;
    await kestryAPI.writeSettings({ networkProhibited }).catch((error) => console.error('Error setting network security cut:', error));
    if (options.enabledModels) this.models.enable(options.enabledModels);

    const path = await kestryAPI.validateWorkspacePath(await this.onboardingPath(options));
    this.session.workspacePath = path;
    this.session.previousValidWorkspacePath = path;
    await kestryAPI.initializeNewWorkspace(path);
    this.settings.markMirroringOff(path);

    if (options.security?.masterPassword) {
      const result = await this.security.setupWorkspaceAdvanced(options.security);
      if (!result.success) console.error('Failed to setup workspace security during onboarding:', result.error);
    }

    this.hasCompletedOnboarding = true;
    this.dialogs.showOnboarding = false;
    writeStored('kestry_has_completed_onboarding', 'true');
    await kestryAPI.saveSettings({
      hasCompletedOnboarding: true,
      networkProhibited,
      workspacePath: path,
      vaultPath: path,
      autoUpdatesEnabled: options.autoUpdatesEnabled ?? false,
      enabledModels: this.models.enabledModels,
    });
    await kestryAPI.completeOnboarding();
    this.session.isLoading = true;
    try {
      await this.models.refreshAiStatus();
      await this.refreshTree();
      await this.loadWorkspaceData();
      this.session.isWorkspaceReady = true;
      this.panes.goHome();
    } finally {
      this.session.isLoading = false;
    }
  }

  async resetOnboarding(): Promise<void> {
    this.hasCompletedOnboarding = false;
    this.dialogs.showOnboarding = true;
    this.dialogs.showSettingsModal = false;
    writeStored('kestry_has_completed_onboarding', 'false');
    await kestryAPI.saveSettings({ hasCompletedOnboarding: false });
  }

  async skipOnboarding(options: OnboardingOptions = {}): Promise<void> {
    const workspacePath = await kestryAPI.validateWorkspacePath(await this.onboardingPath(options));
    await this.completeOnboardingFlow({
      theme: 'system',
      networkProhibited: true,
      autoUpdatesEnabled: false,
      enabledModels: { oskel: false, toval: false },
      ...options,
      workspacePath,
    });
  }

  skipOnboardingDev(): Promise<void> {
    return this.skipOnboarding();
  }

  /** The onboarding folder: the one given, else the default workspace folder. */
  private async onboardingPath(options: OnboardingOptions): Promise<string> {
    const given = options.workspacePath || options.vaultPath || '';
    if (given && given !== 'Documents') return cleanWorkspaceSelectedPath(given);
    return kestryAPI.readDefaultWorkspacePath().catch(() => 'Documents/Kestry');
  }

  async purgeDatabasePages(): Promise<{ success: boolean; message?: string }> {
    const result = await kestryAPI.resetDatabase();
    const key = normalizeWorkspacePath(this.session.workspacePath);
    this.recents.saveRecents([]);
    this.tree.forgetPurgedPages();
    this.panes.splitTree.reset();
    this.notes.forgetDocuments();
    for (const stored of PURGED_KEYS) removeStored(stored);
    await this.favorites.forgetWorkspace(key);
    await this.refreshTree();
    this.panes.goHome();
    return result;
  }
}
