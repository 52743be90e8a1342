// Pointing the application at a workspace folder: switching to another one, creating one,
// initialising a chosen folder, and the prompt shown when a folder holds no workspace.
import { kestryAPI } from '$lib/client/kestry-api';
import { dialogs } from '$lib/stores/dialog-queue.svelte';
import { sanitizeFolderName } from '$lib/stores/folder-names';
import { joinWorkspacePath } from '$lib/stores/workspace-paths';
import type { Favorites } from '$lib/favorites/favorites.svelte';
import type { Notes } from '$lib/notes/notes.svelte';
import type { Pages } from '$lib/pages/pages';
import type { Panes } from '$lib/panes/panes.svelte';
import type { PlannerCaches } from '$lib/planner/planner-caches.svelte';
import type { TreeView } from '$lib/tree/tree-view.svelte';
import type { HostedDialogs } from './dialogs.svelte';
import { cleanWorkspaceSelectedPath } from './paths';
import type { WorkspaceSession } from './session.svelte';
import type { AppSettings } from './settings.svelte';

/** The question before a workspace is set up in a folder that already holds other files. */
export const existingFilesQuestion = (path: string) => ({
  title: 'Existing Files in Folder',
  message: `The selected folder "${path}" contains existing files.`,
  detail: 'Kestry will initialize its workspace metadata (.kestry) here without deleting your existing documents. Continue?',
  confirmText: 'Initialize Here',
  cancelText: 'Cancel',
  variant: 'warning' as const,
});

export interface FoldersServices {
  session: WorkspaceSession;
  dialogs: HostedDialogs;
  settings: AppSettings;
  notes: Notes;
  panes: Panes;
  tree: TreeView;
  favorites: Favorites;
  pages: Pick<Pages, 'refreshTree'>;
  planner: Pick<PlannerCaches, 'loadScopedData'>;
}

export class WorkspaceFolders {
  // The prompt for a folder that holds no workspace: which folder, and whether it came at
  // start-up or from a change (which can go back to the previous workspace).
  uninitializedPath = $state('');
  uninitializedContext = $state<'startup' | 'change'>('startup');
  showUninitializedModal = $state(false);

  private readonly session: WorkspaceSession;
  private readonly dialogs: HostedDialogs;
  private readonly settings: AppSettings;
  private readonly notes: Notes;
  private readonly panes: Panes;
  private readonly tree: TreeView;
  private readonly favorites: Favorites;
  private readonly pages: FoldersServices['pages'];
  private readonly planner: FoldersServices['planner'];

  constructor(services: FoldersServices) {
    this.session = services.session;
    this.dialogs = services.dialogs;
    this.settings = services.settings;
    this.notes = services.notes;
    this.panes = services.panes;
    this.tree = services.tree;
    this.favorites = services.favorites;
    this.pages = services.pages;
    this.planner = services.planner;
  }

  async switchWorkspace(path: string): Promise<void> {
    if (!path) return;
    const target = await kestryAPI.validateWorkspacePath(cleanWorkspaceSelectedPath(path));
    if (!(await kestryAPI.isWorkspaceInitialized(target))) {
      this.session.isWorkspaceReady = false;
      await this.promptForFolder(target);
      return;
    }
    if (this.session.isWorkspaceReady && this.session.workspacePath) {
      this.favorites.rememberForWorkspace(this.session.workspacePath);
      this.panes.persistCurrentState();
    }
    // Edits of the workspace being left are written there (or kept for it) before the native
    // side moves on: written afterwards they would land in the new one.
    await this.notes.leaveWorkspace();

    this.session.workspacePath = target;
    this.session.previousValidWorkspacePath = target;
    await kestryAPI.initializeWorkspace(target);
    this.notes.forgetDocuments();
    this.panes.splitTree.reset();
    this.tree.clearTreeSelection();
    this.dialogs.showOnboarding = false;
    this.showUninitializedModal = false;

    const settings = await kestryAPI.getSettings();
    this.settings.takeMirroring(settings);
    this.settings.chooseMirroringFor(target, settings);

    this.favorites.loadFavoritesForWorkspace(target);
    await this.pages.refreshTree();
    this.favorites.validateFavoritesAgainstTree();
    void this.planner.loadScopedData();
    this.panes.goHome();
    this.session.isWorkspaceReady = true;
    void this.notes.restoreStashedEdits();
  }

  async setWorkspaceFolder(): Promise<void> {
    const chosen = await kestryAPI.selectWorkspaceFolder();
    if (!chosen) return;
    const path = await kestryAPI.validateWorkspacePath(cleanWorkspaceSelectedPath(chosen));
    if (await kestryAPI.isWorkspaceInitialized(path)) await this.switchWorkspace(path);
    else await this.promptForFolder(path);
  }

  setVaultFolder(): Promise<void> {
    return this.setWorkspaceFolder();
  }

  promptUninitializedWorkspace(path: string, context: 'startup' | 'change' = 'startup', previous: string | null = null): void {
    this.uninitializedPath = path ?? '';
    this.uninitializedContext = context;
    this.session.previousValidWorkspacePath = context === 'change' ? previous : null;
    this.session.isWorkspaceReady = false;
    this.showUninitializedModal = true;
    this.session.isLoading = false;
  }

  async cancelUninitializedChange(): Promise<void> {
    const previous = this.session.previousValidWorkspacePath;
    if (this.uninitializedContext !== 'change' || !previous) return;
    if (!(await kestryAPI.isWorkspaceInitialized(previous))) return;
    this.session.workspacePath = previous;
    this.showUninitializedModal = false;
    this.uninitializedPath = '';
    this.session.isWorkspaceReady = true;
  }

  async closeUninitializedModal(): Promise<void> {
    if (this.uninitializedContext === 'change' && this.session.previousValidWorkspacePath) await this.cancelUninitializedChange();
  }

  async initializeCurrentWorkspaceLocation(): Promise<void> {
    if (!this.uninitializedPath) return;
    await this.initializeAt(this.uninitializedPath);
  }

  async createWorkspaceInNewLocation(): Promise<void> {
    const chosen = await kestryAPI.selectWorkspaceFolder();
    if (chosen) await this.initializeAt(chosen);
  }

  async createNewWorkspaceAtPath(parentDirectory: string, name: string): Promise<string> {
    const cleanName = sanitizeFolderName(name);
    const parent = parentDirectory.trim();
    const target = await kestryAPI.validateWorkspacePath(joinWorkspacePath(parent, cleanName));
    const status = await kestryAPI.checkWorkspaceFolderStatus(target).catch(() => null);
    if (status?.hasKestry) {
      const open = await dialogs.confirm({
        title: 'Existing Workspace Found',
        message: `The folder "${target}" already contains a Kestry workspace. Would you like to open it instead?`,
        confirmText: 'Open Existing',
        cancelText: 'Cancel',
        variant: 'info',
      });
      if (!open) throw new Error('A Kestry workspace already exists at this location. Please choose a different name or folder.');
      await this.switchWorkspace(target);
      this.dialogs.showCreateWorkspaceModal = false;
      this.showUninitializedModal = false;
      return target;
    }
    if (status?.exists && !status.isEmpty && !(await dialogs.confirm(existingFilesQuestion(target)))) {
      throw new Error('Workspace creation cancelled.');
    }
    this.session.isLoading = true;
    try {
      const created = await kestryAPI.createWorkspaceAtPath(parent, cleanName);
      this.settings.markMirroringOff(created);
      this.session.previousValidWorkspacePath = created;
      this.dialogs.showCreateWorkspaceModal = false;
      this.showUninitializedModal = false;
      await this.switchWorkspace(created);
      this.session.isWorkspaceReady = true;
      return created;
    } catch (error) {
      this.session.isWorkspaceReady = false;
      throw error;
    } finally {
      this.session.isLoading = false;
    }
  }

  async selectExistingWorkspacePath(): Promise<void> {
    const chosen = await kestryAPI.selectWorkspaceFolder();
    if (!chosen) return;
    const path = await kestryAPI.validateWorkspacePath(cleanWorkspaceSelectedPath(chosen));
    if (await kestryAPI.isWorkspaceInitialized(path)) {
      this.session.previousValidWorkspacePath = path;
      this.showUninitializedModal = false;
      await this.switchWorkspace(path);
      return;
    }
    this.uninitializedPath = path;
    this.showUninitializedModal = true;
    throw new Error(`The folder "${path}" is not a Kestry workspace. Create a new workspace or select a different folder.`);
  }

  /** Prompts for a folder that is not a workspace, keeping the current one when it is still valid. */
  async promptForFolder(path: string): Promise<void> {
    const current = this.session.workspacePath;
    const currentValid = !!current && (await kestryAPI.isWorkspaceInitialized(current));
    this.promptUninitializedWorkspace(path, currentValid ? 'change' : 'startup', currentValid ? current : null);
  }

  private async initializeAt(chosen: string): Promise<void> {
    const path = await kestryAPI.validateWorkspacePath(cleanWorkspaceSelectedPath(chosen));
    const status = await kestryAPI.checkWorkspaceFolderStatus(path).catch(() => null);
    if (status?.exists && !status.isEmpty && !status.hasKestry && !(await dialogs.confirm(existingFilesQuestion(path)))) {
      return;
    }
    this.session.isLoading = true;
    try {
      await kestryAPI.initializeNewWorkspace(path);
      this.settings.markMirroringOff(path);
      this.session.previousValidWorkspacePath = path;
      this.showUninitializedModal = false;
      await this.switchWorkspace(path);
      this.session.isWorkspaceReady = true;
    } catch (error) {
      this.session.isWorkspaceReady = false;
      throw error;
    } finally {
      this.session.isLoading = false;
    }
  }
}
