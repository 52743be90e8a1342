// The two personas' model files as the settings and the wizard show them: their cards, the
// progress line of a download, and what a failed download says.
import { errorText } from '$lib/client/bridge';
import type { AiModelStatus } from '$lib/client/types';
import { formatModelSize } from '../byte-size';

export type Persona = 'toval' | 'oskel';

export interface PersonaCard {
  id: Persona;
  name: string;
  modelLine: string;
  text: string;
  downloadSize: string;
}

/** Toval first. The model lines name the kind of model, never a maker's family or size. */
export const PERSONA_CARDS: readonly PersonaCard[] = [
  {
    id: 'toval',
    name: 'Toval',
    modelLine: 'Compact on-device model',
    text: 'High-velocity on-device model for quick edits, tag suggestions, grammar polish, and inline expansions.',
    downloadSize: '2.64 GB',
  },
  {
    id: 'oskel',
    name: 'Oskel',
    modelLine: 'Large instruction model',
    text: 'Primary intelligent assistant for deep document analysis, creative drafting, and contextual synthesis.',
    downloadSize: '8.17 GB',
  },
];

export const personaName = (persona: Persona) => (persona === 'oskel' ? 'Oskel' : 'Toval');

export interface DownloadProgress {
  modelId?: string;
  percent?: number;
  downloadedBytes?: number;
  totalBytes?: number;
  speedBytesPerSec?: number;
  stage?: string;
}

/** The card's bar: whole percents, never empty while a download runs. */
export function downloadPercent(percent: number | undefined): number {
  const rounded = Math.round(Number.isFinite(percent) ? (percent as number) : 0);
  return Math.min(100, Math.max(1, rounded));
}

export function downloadProgressText(event: DownloadProgress): string {
  if (event.stage === 'verifying') return 'Verifying SHA-256 cryptographic checksum...';
  if (event.stage === 'complete') return 'Verified local GGUF weights.';
  const amounts = `Downloading (${formatModelSize(event.downloadedBytes)} / ${formatModelSize(event.totalBytes)})`;
  const speed = event.speedBytesPerSec ?? 0;
  return speed > 0 ? `${amounts} · ${formatModelSize(speed)}/s` : amounts;
}

/** What a failed download shows on its card; nothing after the user cancelled it. */
export function downloadFailureText(failure: unknown, persona: Persona): string | null {
  const text = failure == null ? '' : errorText(failure);
  if (/cancelled/i.test(text)) return null;
  return text || `Failed to download ${personaName(persona)} model weights.`;
}

export function hasDedicatedGpu(status: AiModelStatus | null): boolean {
  if (!status) return false;
  if (typeof status.isDedicatedGpu === 'boolean') return status.isDedicatedGpu;
  const profile = status.hardwareProfile as { isDedicatedGpu?: unknown } | undefined;
  return profile?.isDedicatedGpu === true;
}

/** Installed means a file with a size; an empty placeholder does not count. */
export function installedSize(status: AiModelStatus | null, persona: Persona): number | null {
  const size = status?.[`${persona}SizeBytes`];
  return status?.[`${persona}Available`] === true && typeof size === 'number' && size > 0 ? size : null;
}
