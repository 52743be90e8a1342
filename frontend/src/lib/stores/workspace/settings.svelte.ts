// Onboarding (completing, skipping, resetting it) and the settings the store mirrors to the
// native configuration: the air gap, updates, Markdown mirroring, the local models and the
// purge of all pages.
import { setMode } from 'mode-watcher';
import { errorText } from '$lib/client/bridge';
import { kestryAPI } from '$lib/client/kestry-api';
import type { AiModelStatus } from '$lib/client/types';
import { isPlainObject, removeStored, writeStored, writeStoredJson } from '../storage';
import { WorkspaceLifecycle, modelDevice } from './lifecycle.svelte';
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
      this.theme = options.theme === 'system' ? await kestryAPI.getSystemTheme() : options.theme;
      this.applyTheme();
    }
    const networkProhibited = options.networkProhibited ?? true;
    this.isNetworkCut = networkProhibited;
    await kestryAPI.writeSettings({ networkProhibited }).catch((error) => console.error('Error setting network security cut:', error));
    if (options.enabledModels) this.enabledModels = { ...this.enabledModels, ...options.enabledModels };

    const path = await kestryAPI.validateWorkspacePath(await this.onboardingPath(options));
    this.workspacePath = path;
    this.previousValidWorkspacePath = path;
    await kestryAPI.initializeNewWorkspace(path);
    this.markMirroringOff(path);

    if (options.security?.masterPassword) {
      const result = await this.setupWorkspaceAdvanced(options.security);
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
      enabledModels: this.enabledModels,
    });
    await kestryAPI.completeOnboarding();
    this.isLoading = true;
    try {
      await this.refreshAiStatus();
      await this.refreshTree();
      await this.loadWorkspaceData();
      this.isWorkspaceReady = true;
      this.goHome();
    } finally {
      this.isLoading = false;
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

  /** Secures the workspace with a vault; the vault screens build on this answer. */
  async setupWorkspaceAdvanced(payload: Record<string, unknown>): Promise<{ success: boolean; error?: string }> {
    try {
      this.takeSecurityStatus(await kestryAPI.setupWorkspaceAdvanced(payload));
      return { success: true };
    } catch (error) {
      return { success: false, error: errorText(error) };
    }
  }

  /** The onboarding folder: the one given, else the default workspace folder. */
  private async onboardingPath(options: OnboardingOptions): Promise<string> {
    const given = options.workspacePath || options.vaultPath || '';
    if (given && given !== 'Documents') return cleanWorkspaceSelectedPath(given);
    return kestryAPI.readDefaultWorkspacePath().catch(() => 'Documents/Kestry');
  }

  // ---- Settings ----

  async setIsNetworkCut(value: boolean): Promise<void> {
    this.isNetworkCut = value;
    writeStoredJson('kestry_network_cut', value);
    try {
      await kestryAPI.writeSettings({ networkProhibited: value });
      await this.refreshNetworkSecurity();
    } catch (error) {
      console.error('Error saving network isolation setting:', error);
    }
  }

  async refreshNetworkSecurity(): Promise<void> {
    this.isScanningNetwork = true;
    try {
      this.takeNetworkStatus(await kestryAPI.refreshNetworkSecurityStatus());
    } catch (error) {
      console.error('Error refreshing network security status:', error);
    } finally {
      this.isScanningNetwork = false;
    }
  }

  async setAutoUpdatesEnabled(value: boolean): Promise<void> {
    this.autoUpdatesEnabled = value;
    await kestryAPI.writeSettings({ autoUpdatesEnabled: value }).catch((error) => console.error('Error saving auto updates setting:', error));
  }

  async setMarkdownGenerationFrequency(value: string): Promise<void> {
    this.markdownGenerationFrequency = value;
    if (this.workspacePath) {
      this.workspaceMarkdownMirroring = {
        ...this.workspaceMarkdownMirroring,
        [normalizeWorkspacePath(this.workspacePath)]: value,
        [this.workspacePath]: value,
      };
      writeStoredJson('kestry_workspace_markdown_mirroring', this.workspaceMarkdownMirroring);
    }
    await kestryAPI
      .writeSettings({ markdownGenerationFrequency: value, workspaceMarkdownMirroring: this.workspaceMarkdownMirroring })
      .catch((error) => console.error('Error saving markdown generation frequency:', error));
  }

  exportWorkspaceToMarkdown(targetDir?: string | null): Promise<number> {
    return kestryAPI.exportWorkspaceToMarkdown(targetDir);
  }

  toggleModel(modelId: string, enabled: boolean): void {
    this.enabledModels = { ...this.enabledModels, [modelId]: enabled };
    writeStoredJson('kestry_enabled_models', this.enabledModels);
    void kestryAPI.saveSettings({ enabledModels: this.enabledModels });
  }

  async setModelDevice(persona: string, device: string): Promise<void> {
    this.modelDevices = { ...this.modelDevices, [persona]: device };
    writeStoredJson('kestry_model_devices', this.modelDevices);
    await kestryAPI.setModelDevice(persona, device);
  }

  async refreshAiStatus(): Promise<AiModelStatus | null> {
    try {
      const status = await kestryAPI.getAiStatus();
      this.aiStatus = status;
      writeStoredJson('kestry_ai_status_cache', status);
      if (isPlainObject(status.modelDevices)) {
        this.modelDevices = { oskel: modelDevice(status.modelDevices.oskel), toval: modelDevice(status.modelDevices.toval) };
      }
      if (status.tovalAvailable) void kestryAPI.initializeAiModelContext('toval', false);
      if (status.oskelAvailable) void kestryAPI.initializeAiModelContext('oskel', false);
      return status;
    } catch (error) {
      console.error('Error refreshing AI status:', error);
      return null;
    }
  }

  async purgeDatabasePages(): Promise<{ success: boolean; message?: string }> {
    const result = await kestryAPI.resetDatabase();
    const key = normalizeWorkspacePath(this.workspacePath);
    this.favorites = [];
    const { [key]: _gone, ...others } = this.workspaceFavorites;
    this.workspaceFavorites = others;
    this.saveRecents([]);
    this.hiddenPages = [];
    this.splitTree.reset();
    this.documents = {};
    this.expandedFolders = {};
    for (const stored of PURGED_KEYS) removeStored(stored);
    writeStoredJson('kestry_workspace_favorites', this.workspaceFavorites);
    if (key) removeStored(`kestry_workspace_favorites_${key}`);
    await kestryAPI.writeSettings({ favorites: [], workspaceFavorites: this.workspaceFavorites }).catch(() => {});
    await this.refreshTree();
    this.goHome();
    return result;
  }
}
