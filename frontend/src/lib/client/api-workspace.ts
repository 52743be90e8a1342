// Workspace folder, page tree and notes.
import { invoke, messageProperty } from './bridge';
import { loggedOrReject, orFallback, quietly, withoutDataFolder } from './call';
import type { WorkspaceTree } from './types';

async function selectWorkspaceFolder(): Promise<string | null> {
  try {
    const folder = await invoke<string | null>('select_workspace_folder');
    return typeof folder === 'string' && folder ? withoutDataFolder(folder) : null;
  } catch {
    return null;
  }
}

function workspaceArgs(path: string) {
  const folder = withoutDataFolder(path ?? '');
  return { workspacePath: folder, vaultPath: folder };
}

async function getWorkspaceTree(): Promise<WorkspaceTree> {
  return orFallback<WorkspaceTree>('get_workspace_tree', undefined, [], 'getWorkspaceTree error:');
}

async function getWorkspacePath(): Promise<string | null> {
  return orFallback<string | null>('get_workspace_path', undefined, null);
}

async function initializeWorkspace(path: string): Promise<void> {
  return quietly('initialize_workspace', workspaceArgs(path), 'Error initializing workspace:');
}

async function getDefaultWorkspacePath(): Promise<string> {
  return orFallback('get_default_workspace_path', undefined, 'Documents/kestry-workspace', 'Error getting default workspace path:');
}

export interface ImageInput {
  filename: string;
  mimeType: string;
  data: string;
  width?: number | null;
  height?: number | null;
  sizeBytes?: number | null;
}

const positiveOrNull = (n: number | null | undefined) => (n ? n : null);

export const workspaceApi = {
  selectWorkspaceFolder,
  selectVaultFolder: selectWorkspaceFolder,
  validateWorkspacePath: (path: string) => invoke<string>('validate_workspace_path', { path }),
  checkWorkspaceFolderStatus: (path: string) =>
    invoke<{ exists: boolean; isEmpty: boolean; hasKestry: boolean }>('check_workspace_folder_status', { path }),
  getWorkspacePath,
  getVaultPath: getWorkspacePath,
  getWorkspaceTree,
  getVaultTree: getWorkspaceTree,
  readNote: (relativePath: string) => orFallback<Record<string, unknown> | null>('read_note', { relativePath }, null),
  checkPageExists: (relativePath: string) => orFallback('check_page_exists', { relativePath }, false),
  verifyRecentPages: (pageIds: string[]) => orFallback<string[]>('verify_recent_pages', { pageIds }, []),
  getRankedPages: (options: { favorites?: string[]; excludeFavorites?: boolean; limit?: number } = {}) =>
    orFallback<Record<string, unknown>[]>(
      'get_ranked_pages',
      { favorites: options.favorites, excludeFavorites: options.excludeFavorites, limit: options.limit },
      [],
      'Error fetching ranked pages:',
    ),
  recordPageAccess: (relativePath: string) =>
    quietly('record_page_access', { relativePath }, 'Error recording page access:'),
  setPageFavorite: (relativePath: string, isFavorite: boolean) =>
    quietly('set_page_favorite', { relativePath, isFavorite }, 'Error setting page favorite:'),
  syncPageFavorites: (favorites: string[]) =>
    quietly('sync_page_favorites', { favorites }, 'Error syncing page favorites:'),
  // Saving and deleting reject on failure so that callers keep the edit and can try again.
  saveNote: (relativePath: string, content: string, metadata?: { coverImage?: string | null; coverWidth?: string | null }) =>
    loggedOrReject<void>('save_note', { relativePath, content, metadata }, 'Error saving note:'),
  deleteNote: (relativePath: string) => loggedOrReject<void>('delete_note', { relativePath }, 'Error deleting note:'),
  renameNote: (oldPath: string, newPath: string) =>
    loggedOrReject<void>('rename_note', { oldRelativePath: oldPath, newRelativePath: newPath }, 'Error renaming note:'),
  createNote: (relativePath: string, isFolder = false) =>
    loggedOrReject<void>('create_note', { relativePath, isFolder }, 'Error creating note:'),
  isWorkspaceInitialized: (path: string) => orFallback('is_workspace_initialized', workspaceArgs(path), false),
  initializeNewWorkspace: (path: string) => invoke<void>('initialize_new_workspace', workspaceArgs(path)),
  initializeWorkspace,
  initializeVault: initializeWorkspace,
  getDefaultParentDirectory: () =>
    orFallback('get_default_parent_directory', undefined, 'Documents', 'Error getting default parent directory:'),
  selectParentDirectory: (defaultPath?: string | null) =>
    orFallback<string | null>('select_parent_directory', { defaultPath }, null, 'Error selecting parent directory:'),
  createWorkspaceAtPath: (parentDirectory: string, workspaceName: string) =>
    invoke<string>('create_workspace_at_path', { parentDirectory, workspaceName }),
  getDefaultWorkspacePath,
  getDefaultVaultPath: getDefaultWorkspacePath,
  // Rejects, for callers with a default folder of their own.
  readDefaultWorkspacePath: () => invoke<string>('get_default_workspace_path'),
  completeOnboarding: () => quietly('complete_onboarding', undefined, 'Error completing onboarding:'),
  resetDatabase: () =>
    orFallback<{ success: boolean; message?: string }>('cmd_reset_database', undefined, { success: false }),
  clearDatabasePages: () =>
    orFallback<{ success: boolean; message?: string }>('cmd_clear_database_pages', undefined, { success: false }),
  exportWorkspaceToMarkdown: (targetDir?: string | null) => invoke<number>('export_workspace_to_markdown', { targetDir }),
  selectExportFolder: () => orFallback<string | null>('select_export_folder', undefined, null),
  exportVaultZip: () => invoke<boolean>('export_vault_zip'),
  exportToPdf: async (payload: { title: string; htmlContent: string; fileName: string }) => {
    try {
      return await invoke<string>('export_to_pdf', { payload });
    } catch (error) {
      // The native side's refusals ("Export cancelled") come as bare texts; the user reads them.
      const text = typeof error === 'string' && error ? error : messageProperty(error);
      throw new Error(text ?? 'Export failed');
    }
  },
  saveImage: (image: ImageInput) =>
    orFallback<Record<string, unknown> | null>(
      'save_image',
      {
        filename: image.filename,
        mimeType: image.mimeType,
        data: image.data,
        width: positiveOrNull(image.width),
        height: positiveOrNull(image.height),
        sizeBytes: positiveOrNull(image.sizeBytes),
      },
      null,
    ),
  getImageLibrary: () => orFallback<Record<string, unknown>[]>('get_image_library', undefined, []),
  deleteImage: (imageId: string) => orFallback<boolean>('delete_image', { imageId }, false),
  optimizeWorkspaceStorage: () => orFallback<Record<string, unknown> | null>('optimize_workspace_storage', undefined, null),
};
