// Records that cross the bridge, as the front end reads them. Keys are the native side's
// camelCase keys; fields the front end does not read are left to the index signature.

export type WorkspaceTreeEntry = string | WorkspaceTreeFolder;
export type WorkspaceTreeFolder = [string, ...WorkspaceTreeEntry[]];
export type WorkspaceTree = WorkspaceTreeEntry[];

export interface SecurityStatus {
  isSetup: boolean;
  isLocked: boolean;
  authMode: 'single' | 'two_step' | string;
  selectedAuthTypes: string[];
  hasPassword: boolean;
  hasBiometrics: boolean;
  hasPasskey: boolean;
  biometricsAvailable: boolean;
  passkeyAvailable: boolean;
  lockOnLaunch: boolean;
  autoLockMinutes: number;
  failedAttempts?: number;
  remainingLockoutSeconds?: number;
  isStep1Ready?: boolean;
}

export interface SocketEntry {
  [key: string]: unknown;
}

export interface AirGapStatus {
  isAirGapped: boolean;
  isNetworkCutEnforced?: boolean;
  hasListeners: boolean;
  hasActiveConnections: boolean;
  totalSocketsCount: number;
  listenersCount: number;
  activeConnectionsCount: number;
  sockets: SocketEntry[];
  activeAdaptersCount: number;
  adapterSummary: string;
  statusLevel: string;
  verdictTitle: string;
  verdictDescription: string;
  safeForDecryption: boolean;
  lastScannedTimestamp: number;
  [key: string]: unknown;
}

export interface AppConfig {
  workspacePath?: string | null;
  vaultPath?: string | null;
  username?: string | null;
  networkProhibited?: boolean;
  hasCompletedOnboarding?: boolean;
  autoUpdatesEnabled?: boolean;
  enabledModels?: Record<string, boolean>;
  modelDevices?: Record<string, string>;
  favorites?: string[];
  workspaceFavorites?: Record<string, string[]>;
  markdownGenerationFrequency?: string;
  workspaceMarkdownMirroring?: Record<string, string>;
  customDictionary?: string[];
  [key: string]: unknown;
}

export interface UserProfile {
  id?: string | null;
  fullName?: string | null;
  firstName?: string | null;
  email?: string | null;
  role?: string | null;
  createdAt?: string | null;
}

export interface BootstrapState {
  authStatus: SecurityStatus;
  settings: AppConfig;
  tree: WorkspaceTree | null;
  userProfile: UserProfile | null;
  isWorkspaceInitialized: boolean;
}

export interface AiModelStatus {
  oskelAvailable: boolean;
  tovalAvailable: boolean;
  oskelSizeBytes?: number;
  tovalSizeBytes?: number;
  networkProhibited: boolean;
  modelDevices?: Record<string, string>;
  [key: string]: unknown;
}

export interface WorkspaceChange {
  tree: WorkspaceTree | null;
  workspacePath: string;
  vaultPath: string;
  isInitialized: boolean;
  modifiedNotes: string[];
  renamedNotes: Array<[string, string]>;
  tasksOrEventsChanged: boolean;
  conflictsDetected: number;
}

export interface WorkspaceInvalidation {
  workspacePath: string;
  exists: boolean;
  hasKestry: boolean;
}

export interface SyncReport {
  opsApplied: number;
  modifiedNotes: string[];
  renamedNotes: Array<[string, string]>;
  treeChanged: boolean;
  tasksOrEventsChanged: boolean;
  conflictsDetected: number;
  [key: string]: unknown;
}

export interface Reminder {
  id: string;
  itemType: string;
  title: string;
  time: string;
  date?: string | null;
  leadTime?: number | null;
  pageId?: string | null;
}

export type PlannerRecord = Record<string, unknown> & { id?: string };
