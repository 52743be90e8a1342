import { describe, expect, it } from 'vitest';
import { quietStoreTests, runningStore } from '$lib/workspace/store-fixture';
import { downloadSize, progressStep } from './update-progress';

quietStoreTests();

describe('download sizes', () => {
  it.each([
    [0, '0 B'],
    [undefined, '0 B'],
    [1023, '1023 B'],
    [1536, '1.5 KB'],
    [1572864, '1.5 MB'],
    [1024 ** 3, '1 GB'],
    [1.25 * 1024 ** 4, '1.3 TB'],
  ])('%s bytes read %j', (bytes, text) => {
    expect(downloadSize(bytes)).toBe(text);
  });
});

describe('a download progress event', () => {
  it.each([
    ['with a percent', { percent: 33, downloadedBytes: 333, totalBytes: 1000 }, { percent: 33, text: 'Downloading update: 33%...' }],
    ['without a length', { percent: null, downloadedBytes: 1572864, totalBytes: null }, { percent: null, text: 'Downloading update: 1.5 MB...' }],
    ['with nothing in it', { percent: null, downloadedBytes: null }, null],
  ])('%s', (_case, event, step) => {
    expect(progressStep(event)).toEqual(step);
  });
});

describe('the network-access switch', () => {
  const enforced = (cut: boolean) => () => ({ isNetworkCutEnforced: cut, isAirGapped: cut });

  it('off and on again sends the setting each time, each followed by a status refresh', async () => {
    let cut = false;
    const { store, bridge, commands, argsOf } = await runningStore({
      commands: { refresh_network_security_status: () => enforced(cut)() },
    });
    bridge.handle('save_settings', ({ settings }) => {
      cut = (settings as { networkProhibited: boolean }).networkProhibited;
      return null;
    });
    const before = commands().length;
    expect(await store.settings.setIsNetworkCut(true)).toBeNull();
    expect(store.settings.isNetworkCut).toBe(true);
    expect(await store.settings.setIsNetworkCut(false)).toBeNull();
    expect(store.settings.isNetworkCut).toBe(false);
    const network = commands().slice(before).filter((name) => name === 'save_settings' || name.includes('network'));
    expect(network).toEqual([
      'save_settings',
      'refresh_network_security_status',
      'save_settings',
      'refresh_network_security_status',
    ]);
    expect(argsOf('save_settings').slice(-2)).toEqual([{ settings: { networkProhibited: true } }, { settings: { networkProhibited: false } }]);
  });

  it.each([
    ['cutting it off', false],
    ['allowing it', true],
  ])('a failed save while %s leaves the switch where the native side stands, with the error', async (_case, cutBefore) => {
    const { store, bridge } = await runningStore({ commands: { refresh_network_security_status: enforced(cutBefore) } });
    store.settings.isNetworkCut = cutBefore;
    bridge.handle('save_settings', () => {
      throw 'The configuration file could not be written';
    });
    expect(await store.settings.setIsNetworkCut(!cutBefore)).toBe('The configuration file could not be written');
    expect(store.settings.isNetworkCut).toBe(cutBefore);
    expect(localStorage.getItem('kestry_network_cut')).toBe(JSON.stringify(cutBefore));
  });
});
