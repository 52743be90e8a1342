import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeBridge } from '$lib/client/fake-bridge';
import { downloadChosenModels, type DownloadEvent } from './model-downloads';

afterEach(() => vi.restoreAllMocks());

function bridge(failOn?: string) {
  const fake = createFakeBridge({
    save_settings: () => null,
    download_model_file: ({ modelId }) => {
      fake.emit('ai-model-download-progress', { modelId, percent: 50, stage: 'downloading' });
      if (modelId === failOn) throw 'Checksum mismatch';
      return null;
    },
  });
  window.__kestryBridge = fake;
  fake.ready();
  return fake;
}

describe("the wizard's model downloads", () => {
  it('saves the network choice first, then downloads Toval before Oskel with their progress', async () => {
    const fake = bridge();
    const steps: string[] = [];
    const events: DownloadEvent[] = [];
    await downloadChosenModels({ toval: true, oskel: true }, false, { step: (t) => steps.push(t), progress: (e) => events.push(e) });
    expect(fake.commandNames()).toEqual(['save_settings', 'download_model_file', 'download_model_file']);
    expect(fake.argsOf('save_settings')[0]).toEqual({ settings: { networkProhibited: true, autoUpdatesEnabled: false, enabledModels: { toval: true, oskel: true } } });
    expect(fake.argsOf('download_model_file')).toEqual([
      { modelId: 'toval', allowOnboardingOverride: true },
      { modelId: 'oskel', allowOnboardingOverride: true },
    ]);
    expect(steps).toEqual(['Downloading Toval model...', 'Downloading Oskel model...']);
    expect(events.map((e) => e.modelId)).toEqual(['toval', 'oskel']);
  });

  it('a failed download stops the rest and leaves no listener behind', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const fake = bridge('toval');
    const events: DownloadEvent[] = [];
    await expect(downloadChosenModels({ toval: true, oskel: true }, true, { step: () => {}, progress: (e) => events.push(e) })).rejects.toBe('Checksum mismatch');
    expect(fake.argsOf('download_model_file')).toHaveLength(1);
    fake.emit('ai-model-download-progress', { modelId: 'oskel' });
    expect(events).toHaveLength(1);
  });
});
