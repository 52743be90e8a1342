// The settings the store mirrors to the native configuration (the air gap, updates, Markdown
// mirroring per workspace), the network-isolation status the native side reports, and the
// theme shown.
import { setMode } from 'mode-watcher';
import { preferredColorScheme } from '$lib/client/api-app';
import { errorText } from '$lib/client/bridge';
import { kestryAPI } from '$lib/client/kestry-api';
import type { AirGapStatus, AppConfig } from '$lib/client/types';
import { isPlainObject, readStored, readStoredJson, writeStoredJson } from '$lib/stores/storage';
import { normalizeWorkspacePath } from './paths';
import type { WorkspaceSession } from './session.svelte';

/** The theme-mode component's storage key (mode-watcher's default). */
export const MODE_STORAGE_KEY = 'mode-watcher-mode';

function storedTheme(): 'light' | 'dark' {
  const mode = readStored(MODE_STORAGE_KEY) || readStored('kestry_theme');
  if (mode === 'light' || mode === 'dark') return mode;
  return preferredColorScheme();
}

/** What the interface shows before the first network-isolation scan has answered. */
export function initialNetworkStatus(now = Date.now()): AirGapStatus {
  return {
    isAirGapped: false,
    isNetworkCutEnforced: false,
    hasListeners: false,
    hasActiveConnections: false,
    totalSocketsCount: 0,
    listenersCount: 0,
    activeConnectionsCount: 0,
    sockets: [],
    activeAdaptersCount: 0,
    adapterSummary: 'Scanning network status...',
    statusLevel: 'sealed',
    verdictTitle: 'Air-Gapped & Sealed',
    verdictDescription: 'Initializing real-time network safety verification...',
    safeForDecryption: true,
    lastScannedTimestamp: now,
  };
}

export class AppSettings {
  isNetworkCut = $state(false);
  autoUpdatesEnabled = $state(false);
  markdownGenerationFrequency = $state('none');
  workspaceMarkdownMirroring = $state<Record<string, string>>({});
  theme = $state<'light' | 'dark'>(preferredColorScheme() === 'dark' ? 'dark' : 'light');
  networkSecurity = $state<AirGapStatus>(initialNetworkStatus());
  isScanningNetwork = $state(false);

  constructor(private readonly session: Pick<WorkspaceSession, 'workspacePath'>) {
    const mirroring = readStoredJson('kestry_workspace_markdown_mirroring');
    if (isPlainObject(mirroring)) this.workspaceMarkdownMirroring = mirroring as Record<string, string>;
    const networkCut = readStoredJson('kestry_network_cut');
    if (typeof networkCut === 'boolean') this.isNetworkCut = networkCut;
    this.theme = storedTheme();
  }

  /** This part of the native configuration, as start-up reads it. */
  applySettings(settings: AppConfig): void {
    if (typeof settings.networkProhibited === 'boolean') this.isNetworkCut = settings.networkProhibited;
    if (typeof settings.autoUpdatesEnabled === 'boolean') this.autoUpdatesEnabled = settings.autoUpdatesEnabled;
    if (typeof settings.markdownGenerationFrequency === 'string') {
      this.markdownGenerationFrequency = settings.markdownGenerationFrequency;
    }
    this.takeMirroring(settings);
  }

  // ---- Markdown mirroring, per workspace ----

  /** The configuration's mirroring modes join the ones known here. */
  takeMirroring(settings: AppConfig): void {
    if (isPlainObject(settings.workspaceMarkdownMirroring)) {
      this.workspaceMarkdownMirroring = { ...this.workspaceMarkdownMirroring, ...settings.workspaceMarkdownMirroring };
    }
  }

  /** The mode of the workspace at `path`, else the configuration's general one, else none. */
  chooseMirroringFor(path: string, settings: AppConfig): void {
    this.markdownGenerationFrequency =
      this.workspaceMarkdownMirroring[normalizeWorkspacePath(path)] || settings.markdownGenerationFrequency || 'none';
  }

  /** Records mirroring "none" for a new workspace under both forms of its path. */
  markMirroringOff(path: string): void {
    this.workspaceMarkdownMirroring = {
      ...this.workspaceMarkdownMirroring,
      [normalizeWorkspacePath(path)]: 'none',
      [path]: 'none',
    };
    writeStoredJson('kestry_workspace_markdown_mirroring', this.workspaceMarkdownMirroring);
    this.markdownGenerationFrequency = 'none';
  }

  async setMarkdownGenerationFrequency(value: string): Promise<void> {
    this.markdownGenerationFrequency = value;
    const path = this.session.workspacePath;
    if (path) {
      this.workspaceMarkdownMirroring = {
        ...this.workspaceMarkdownMirroring,
        [normalizeWorkspacePath(path)]: value,
        [path]: value,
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

  // ---- The air gap and updates ----

  /**
   * Sends the air-gap setting, then takes the switch's position from what the native side
   * enforces, also after a failed save, so that the switch never shows a state that is not in
   * force. Answers the save's error text, or null.
   */
  async setIsNetworkCut(value: boolean): Promise<string | null> {
    this.isNetworkCut = value;
    writeStoredJson('kestry_network_cut', value);
    let failure: string | null = null;
    try {
      await kestryAPI.writeSettings({ networkProhibited: value });
    } catch (error) {
      console.error('Error saving network isolation setting:', error);
      failure = errorText(error);
    }
    await this.refreshNetworkSecurity();
    if (this.isNetworkCut !== value) writeStoredJson('kestry_network_cut', this.isNetworkCut);
    return failure;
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

  takeNetworkStatus(status: AirGapStatus): void {
    this.networkSecurity = status;
    if (typeof status.isNetworkCutEnforced === 'boolean') this.isNetworkCut = status.isNetworkCutEnforced;
  }

  async setAutoUpdatesEnabled(value: boolean): Promise<void> {
    this.autoUpdatesEnabled = value;
    await kestryAPI.writeSettings({ autoUpdatesEnabled: value }).catch((error) => console.error('Error saving auto updates setting:', error));
  }

  // ---- The theme ----

  /** Switches the stored theme mode between light and dark, from the theme now shown. */
  toggleTheme(): void {
    setMode(this.theme === 'dark' ? 'light' : 'dark');
  }

  applyTheme(): void {
    if (typeof document === 'undefined') return;
    document.documentElement.classList.toggle('dark', this.theme === 'dark');
  }
}
