// The wizard's model downloads before the launch: the network choice saved first (the download
// honours it), then the chosen models one after the other, Toval first, with every progress
// event handed on. The progress listener is removed however the downloads end.
import { kestryAPI } from '$lib/client/kestry-api';
import type { ModelChoice } from './onboarding-rules';

export interface DownloadEvent {
  modelId?: string;
  percent?: number;
  downloadedBytes?: number;
  totalBytes?: number;
  stage?: string;
}

export async function downloadChosenModels(
  chosen: ModelChoice,
  autoUpdates: boolean,
  report: { step: (text: string) => void; progress: (event: DownloadEvent) => void },
): Promise<void> {
  await kestryAPI.writeSettings({ networkProhibited: !autoUpdates, autoUpdatesEnabled: autoUpdates, enabledModels: { ...chosen } });
  const stop = await kestryAPI.listen('ai-model-download-progress', (payload) => report.progress((payload ?? {}) as DownloadEvent));
  try {
    for (const persona of ['toval', 'oskel'] as const) {
      if (!chosen[persona]) continue;
      report.step(`Downloading ${persona === 'toval' ? 'Toval' : 'Oskel'} model...`);
      await kestryAPI.downloadModelFile(persona, true);
    }
  } finally {
    stop();
  }
}
