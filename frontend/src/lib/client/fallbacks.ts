// What a method answers when its command fails, where the contract is a fallback value.
import type { AiModelStatus, AirGapStatus, SecurityStatus, SyncReport } from './types';

const fallbackStatuses = new WeakSet<object>();

/** The locked default that `checkWorkspaceStatus` answers when the status cannot be read. */
export function lockedDefaultStatus(): SecurityStatus {
  const status: SecurityStatus = {
    isSetup: false,
    isLocked: true,
    authMode: 'single',
    selectedAuthTypes: ['password'],
    hasPassword: false,
    hasBiometrics: false,
    hasPasskey: false,
    biometricsAvailable: false,
    passkeyAvailable: false,
    lockOnLaunch: true,
    autoLockMinutes: 15,
    failedAttempts: 0,
    remainingLockoutSeconds: 0,
    isStep1Ready: false,
  };
  fallbackStatuses.add(status);
  return status;
}

/** Whether a status is the stand-in for one that could not be read (it says nothing real). */
export function isFallbackStatus(status: object | null | undefined): boolean {
  return !!status && fallbackStatuses.has(status);
}

/**
 * The network-isolation record when the status cannot be read. It never claims a clean,
 * sealed network: the level is a notice, decryption is not called safe, and it carries no
 * cut-enforced flag, so the stored air-gap setting is left as it was.
 */
export function unavailableNetworkStatus(now = Date.now()): AirGapStatus {
  return {
    isAirGapped: false,
    hasListeners: false,
    hasActiveConnections: false,
    totalSocketsCount: 0,
    listenersCount: 0,
    activeConnectionsCount: 0,
    sockets: [],
    activeAdaptersCount: 0,
    adapterSummary: 'Unknown',
    statusLevel: 'notice',
    verdictTitle: 'Network status unavailable',
    verdictDescription: 'The network-isolation status could not be read.',
    safeForDecryption: false,
    lastScannedTimestamp: now,
  };
}

export function emptySyncReport(): SyncReport {
  return {
    opsApplied: 0,
    modifiedNotes: [],
    renamedNotes: [],
    treeChanged: false,
    tasksOrEventsChanged: false,
    conflictsDetected: 0,
  };
}

export function unavailableAiStatus(): AiModelStatus {
  return { oskelAvailable: false, tovalAvailable: false, networkProhibited: false };
}
