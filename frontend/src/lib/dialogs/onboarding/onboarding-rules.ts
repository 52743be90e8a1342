// The wizard's rules that need no screen: where each step stands in the indicator, and which
// sentence a failure shows.
import { errorText } from '$lib/client/bridge';

/** 0 welcome, 1 workspace and appearance, 2 import, 3 network and models, 4 security. */
export type OnboardingStep = 0 | 1 | 2 | 3 | 4;
export const LAST_STEP: OnboardingStep = 4;

export type ThemeChoice = 'system' | 'dark' | 'light';

export const FOLDER_FAILED = 'Unable to create workspace directory. Please check folder permissions or try again.';
export const BROWSE_FAILED = 'Unable to select folder. Please try again.';

/** How the indicator draws step `index` (1 to 4) while `current` is shown; the welcome step dims them all. */
export function stepMark(index: number, current: OnboardingStep): 'done' | 'current' | 'ahead' {
  if (current === 0 || index > current) return 'ahead';
  return index === current ? 'current' : 'done';
}

/**
 * A refused workspace path: the native side's own sentence, unless it reads like an internal
 * error or carries a Windows path (which the user did not type and cannot act on).
 */
export function workspaceRefusalText(message: string): string {
  if (message && !/error/i.test(message) && !message.includes('\\')) return message;
  return 'Cannot use this directory as a workspace. Please select or create a dedicated folder.';
}

/** A refused parent folder from "Browse". */
export function parentRefusalText(message: string): string {
  return message || 'Cannot use system or root directory as a workspace parent. Please select a dedicated folder.';
}

/** The sentence a failed launch shows: the ones the user can act on are named. */
export function launchFailureText(failure: unknown): string {
  const text = failure == null ? '' : errorText(failure);
  const lower = text.toLowerCase();
  if (lower.includes('insufficient disk space') || lower.includes('checksum')) return text;
  if (['network', 'connect', 'timeout', 'timed out', 'offline', 'download'].some((word) => lower.includes(word))) {
    return 'Connection unavailable while downloading required assets. Please check your network and try again.';
  }
  return 'Unable to finalize workspace setup. Please try again later.';
}

const counted = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;

/** Step 2's line after an import. */
export function importedLine(result: { total_documents: number; total_attachments: number }): string {
  return `Imported ${counted(result.total_documents, 'note')} and ${counted(result.total_attachments, 'attachment')} into your workspace.`;
}

export type ModelChoice = { toval: boolean; oskel: boolean };

const GIB = 1024 ** 3;
const gigabytes = (bytes: number | undefined) => ((bytes ?? 0) / GIB).toFixed(2);

/**
 * The download view's bar for one progress event: with both models chosen Toval fills the first
 * 35 and Oskel the rest; held between 2 and 99 until the wizard itself says it is done.
 */
export function onboardingDownloadPercent(modelId: string | undefined, percent: number | undefined, chosen: ModelChoice): number {
  const p = Number.isFinite(percent) ? (percent as number) : 0;
  let bar = p;
  if (chosen.toval && chosen.oskel) bar = modelId === 'oskel' ? 35 + p * 0.65 : p * 0.35;
  return Math.min(99, Math.max(2, Math.round(bar)));
}

/** The line under the bar for one progress event; the persona's name only, never its file. */
export function onboardingProgressText(event: { modelId?: string; downloadedBytes?: number; totalBytes?: number; stage?: string }): string {
  const label = event.modelId === 'oskel' ? 'Oskel' : 'Toval';
  if (event.stage === 'verifying') return `Verifying ${label} SHA-256 cryptographic checksum...`;
  return `Downloading ${label} weights (${gigabytes(event.downloadedBytes)} GB / ${gigabytes(event.totalBytes)} GB)...`;
}
