// Onboarding: the wizard's folder set up before the wizard ends, completing it (the theme, the
// air gap, the models, the workspace folder and its vault, then the workspace itself), skipping
// it with the defaults, and starting it again.
import { setMode } from 'mode-watcher';
import { errorText } from '$lib/client/bridge';
import { kestryAPI } from '$lib/client/kestry-api';
import type { AppConfig } from '$lib/client/types';
import { dialogs } from '$lib/stores/dialog-queue.svelte';
import { readStored, writeStored } from '$lib/stores/storage';
import type { HostedDialogs } from './dialogs.svelte';
import type { LocalModels } from './local-models.svelte';
import { cleanWorkspaceSelectedPath } from './paths';
import type { WorkspaceSession } from './session.svelte';
import type { AppSettings } from './settings.svelte';
import type { VaultSecurity } from './vault-security.svelte';
import { existingFilesQuestion } from './workspace-folders.svelte';

/**
 * How setting up the wizard's folder ended: the workspace is there; the user declined a
 * question about the folder; the native side refused the path (with its message); or the
 * folder could not be made.
 */
export type OnboardingFolderResult =
  | { kind: 'ready'; path: string }
  | { kind: 'declined' }
  | { kind: 'refused'; message: string }
  | { kind: 'failed' };

const useExistingQuestion = (path: string) => ({
  title: 'Existing Workspace Found',
  message: `The folder "${path}" already contains an existing Kestry workspace. Would you like to use this workspace?`,
  confirmText: 'Use Workspace',
  cancelText: 'Choose Another',
  variant: 'info' as const,
});

export interface OnboardingOptions {
  theme?: 'light' | 'dark' | 'system';
  networkProhibited?: boolean;
  enabledModels?: Record<string, boolean>;
  workspacePath?: string;
  vaultPath?: string;
  autoUpdatesEnabled?: boolean;
  security?: Record<string, unknown> & { masterPassword?: string };
}

export interface OnboardingServices {
  session: WorkspaceSession;
  dialogs: HostedDialogs;
  settings: AppSettings;
  models: LocalModels;
  security: Pick<VaultSecurity, 'setupWorkspaceAdvanced'>;
}

/** What completing onboarding does once the workspace folder is set up. */
export interface OnboardingDeps {
  refreshTree(): Promise<void>;
  loadWorkspaceData(): Promise<void>;
  goHome(): void;
}

/** A vault set-up that failed during onboarding; its message is the one the wizard shows. */
export class VaultSetupFailure extends Error {}

export class Onboarding {
  hasCompletedOnboarding = $state(readStored('kestry_has_completed_onboarding') === 'true');

  private readonly session: WorkspaceSession;
  private readonly dialogs: HostedDialogs;
  private readonly settings: AppSettings;
  private readonly models: LocalModels;
  private readonly security: OnboardingServices['security'];

  constructor(
    services: OnboardingServices,
    private readonly deps: OnboardingDeps,
  ) {
    this.session = services.session;
    this.dialogs = services.dialogs;
    this.settings = services.settings;
    this.models = services.models;
    this.security = services.security;
  }

  /**
   * Whether onboarding is done, as start-up finds it: the configuration says so, else the stored
   * flag does, else a workspace folder is configured. The answer is stored.
   */
  settleAtStartup(settings: AppConfig, hasWorkspacePath: boolean): boolean {
    this.hasCompletedOnboarding =
      typeof settings.hasCompletedOnboarding === 'boolean'
        ? settings.hasCompletedOnboarding
        : readStored('kestry_has_completed_onboarding') === 'true' || hasWorkspacePath;
    writeStored('kestry_has_completed_onboarding', String(this.hasCompletedOnboarding));
    return this.hasCompletedOnboarding;
  }

  /**
   * Makes the wizard's folder a workspace while the wizard is still open, so that an import
   * lands in it. Onboarding is not completed here: the wizard's last step does that, with the
   * folder current then.
   */
  async prepareWorkspaceFolder(path: string): Promise<OnboardingFolderResult> {
    let target: string;
    try {
      target = await kestryAPI.validateWorkspacePath(path);
    } catch (refusal) {
      return { kind: 'refused', message: errorText(refusal) };
    }
    const status = await kestryAPI.checkWorkspaceFolderStatus(target).catch(() => null);
    const question = status?.hasKestry ? useExistingQuestion(target) : status?.exists && !status.isEmpty ? existingFilesQuestion(target) : null;
    if (question && !(await dialogs.confirm(question))) return { kind: 'declined' };
    try {
      const folder = cleanWorkspaceSelectedPath(target);
      await kestryAPI.initializeNewWorkspace(folder);
      this.session.workspacePath = folder;
      this.session.previousValidWorkspacePath = folder;
      await kestryAPI.writeSettings({ workspacePath: folder });
      return { kind: 'ready', path: folder };
    } catch (error) {
      console.error('Error creating the onboarding workspace folder:', error);
      return { kind: 'failed' };
    }
  }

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

    // A vault that could not be set up stops the flow: onboarding stays open on its security
    // step rather than finishing with the workspace unencrypted.
    if (options.security?.masterPassword) {
      const result = await this.security.setupWorkspaceAdvanced(options.security);
      if (!result.success) throw new VaultSetupFailure(result.error || 'Failed to secure workspace');
    }

    this.hasCompletedOnboarding = true;
    this.dialogs.showOnboarding = false;
    writeStored('kestry_has_completed_onboarding', 'true');
    // The native side reads "vaultPath" as another name of "workspacePath" and refuses both at once.
    await kestryAPI.saveSettings({
      hasCompletedOnboarding: true,
      networkProhibited,
      workspacePath: path,
      autoUpdatesEnabled: options.autoUpdatesEnabled ?? false,
      enabledModels: this.models.enabledModels,
    });
    await kestryAPI.completeOnboarding();
    this.session.isLoading = true;
    try {
      await this.models.refreshAiStatus();
      await this.deps.refreshTree();
      await this.deps.loadWorkspaceData();
      this.session.isWorkspaceReady = true;
      this.deps.goHome();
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
}
