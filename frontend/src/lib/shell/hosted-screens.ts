// The screens and dialogs the main frame hosts, each loaded on first use. A screen that is not
// part of the build yet has no loader: the frame shows its named region in its place (top-level
// screens) or nothing (dialogs).
import type { Component } from 'svelte';

export type ScreenLoader = () => Promise<{ default: Component<Record<string, unknown>> }>;

export const TOP_LEVEL_SCREENS: Record<'LockScreen' | 'OnboardingModal' | 'UninitializedWorkspaceModal', ScreenLoader | null> = {
  LockScreen: null,
  OnboardingModal: null,
  UninitializedWorkspaceModal: null,
};

export const LAYOUT_REGIONS: Record<'Sidebar' | 'TabsHeader' | 'PaneTree' | 'ToolsPanel', ScreenLoader | null> = {
  Sidebar: null,
  TabsHeader: null,
  PaneTree: null,
  ToolsPanel: null,
};

export const HOSTED_DIALOGS: Record<
  | 'PrintExportModal'
  | 'ImageLibraryModal'
  | 'SettingsModal'
  | 'ImporterModal'
  | 'FeedbackModal'
  | 'CreateWorkspaceModal'
  | 'TaskDetailsModal'
  | 'EventDetailsModal'
  | 'AppContextMenu'
  | 'OmnisearchModal',
  ScreenLoader | null
> = {
  PrintExportModal: null,
  ImageLibraryModal: null,
  SettingsModal: null,
  ImporterModal: null,
  FeedbackModal: null,
  CreateWorkspaceModal: null,
  TaskDetailsModal: null,
  EventDetailsModal: null,
  AppContextMenu: null,
  OmnisearchModal: null,
};
