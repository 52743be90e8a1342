import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, tick, unmount } from 'svelte';
import { workspace } from '$lib/workspace';
import { fakeWorkspace } from '$lib/workspace/store-fixture';
import LocalModelsGroup from './LocalModelsGroup.svelte';

let shown: ReturnType<typeof mount> | null = null;
beforeEach(() => {
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  if (shown) unmount(shown);
  shown = null;
  document.body.innerHTML = '';
  workspace.settings.isNetworkCut = false;
  vi.restoreAllMocks();
});

const TOVAL_INSTALLED = {
  tovalAvailable: true,
  tovalSizeBytes: 2.5 * 1024 ** 3,
  oskelAvailable: false,
  networkProhibited: false,
  hardwareProfile: { cpuBrand: 'Test CPU', cpuPhysicalCores: 4, cpuLogicalCores: 8, gpuDevice: 'Test GPU', gpuVramMb: 2048, isDedicatedGpu: true },
};

async function show(status: Record<string, unknown>) {
  const fake = fakeWorkspace({ commands: { get_ai_status: () => status, delete_model_file: () => null, initialize_ai_model_context: () => null } });
  shown = mount(LocalModelsGroup, { target: document.body });
  for (let i = 0; i < 5; i += 1) await tick();
  flushSync();
  return fake;
}

const card = (id: string) => document.querySelector(`[data-kestry-model-card="${id}"]`)?.textContent?.replace(/\s+/g, ' ') ?? '';
const buttonIn = (id: string, label: string) =>
  [...document.querySelectorAll(`[data-kestry-model-card="${id}"] button`)].find((b) => b.textContent?.trim() === label) as HTMLButtonElement | undefined;

describe('the local model cards', () => {
  it('show an installed model with its size and the hardware found', async () => {
    await show(TOVAL_INSTALLED);
    expect(card('toval')).toContain('Size: 2.5 GB');
    expect(card('toval')).toContain('Installed');
    expect(card('oskel')).toContain('Not Installed');
    expect(document.body.textContent).toContain('Dedicated graphics detected (Test GPU).');
    expect(document.body.textContent).not.toMatch(/Gemma|\b\d+B\b/);
  });

  it('removing Toval deletes its file, then switches it off in the settings', async () => {
    const fake = await show(TOVAL_INSTALLED);
    buttonIn('toval', 'Remove Model')!.click();
    flushSync();
    expect(card('toval')).toContain('Remove Toval model?');
    buttonIn('toval', 'Yes, Remove Model')!.click();
    for (let i = 0; i < 8; i += 1) await tick();
    expect(fake.argsOf('delete_model_file')).toEqual([{ modelId: 'toval' }]);
    const saves = fake.argsOf('save_settings').map((a) => (a.settings as Record<string, unknown>).enabledModels);
    expect(saves.at(-1)).toMatchObject({ toval: false });
    const calls = fake.commands();
    expect(calls.lastIndexOf('save_settings')).toBeGreaterThan(calls.indexOf('delete_model_file'));
  });

  it('offline, both download buttons are disabled and an installed model can still be removed', async () => {
    workspace.settings.isNetworkCut = true;
    await show({ ...TOVAL_INSTALLED, tovalAvailable: false });
    for (const id of ['toval', 'oskel']) {
      const download = buttonIn(id, 'Offline (Disabled)');
      expect(download?.disabled).toBe(true);
    }
    unmount(shown!);
    await show(TOVAL_INSTALLED);
    expect(buttonIn('toval', 'Remove Model')?.disabled).toBe(false);
  });
});
