import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { flushSync, mount, tick, unmount } from 'svelte';
import { kestryAPI } from '$lib/client/kestry-api';
import type { CommandHandler } from '$lib/client/fake-bridge';
import { workspace } from '$lib/workspace';
import { fakeWorkspace, quietStoreTests } from '$lib/workspace/store-fixture';
import UpdatesGroup from './UpdatesGroup.svelte';

quietStoreTests();

let shown: ReturnType<typeof mount> | null = null;
afterEach(() => {
  if (shown) unmount(shown);
  shown = null;
  document.body.innerHTML = '';
});

const OFFER = { hasUpdate: true, latestVersion: '0.3.9', releaseDate: 'December 1, 2026', releaseNotes: 'Faster start.' };

async function settle() {
  for (let i = 0; i < 6; i += 1) {
    await tick();
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  flushSync();
}
const text = () => document.body.textContent?.replace(/\s+/g, ' ') ?? '';
const press = async (label: string) => {
  [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === label)?.click();
  await settle();
};

async function downloaded(commands: Record<string, CommandHandler>) {
  const fake = fakeWorkspace({ commands: { check_for_updates: () => OFFER, download_update: () => null, ...commands } });
  await workspace.lifecycle.initWorkspace();
  workspace.settings.isNetworkCut = false;
  shown = mount(UpdatesGroup, { target: document.body });
  await press('Check for Updates');
  await press('Download & Install');
  return fake;
}

describe('restarting to apply an update', () => {
  beforeEach(() => kestryAPI.registerWorkspaceFlushHook(null));

  it('writes the pending saves first, then installs', async () => {
    const order: string[] = [];
    const fake = await downloaded({ apply_update: () => new Promise(() => order.push('apply_update')) });
    kestryAPI.registerWorkspaceFlushHook(async () => {
      order.push('flush');
      return true;
    });
    expect(text()).toContain('Update downloaded and cryptographically verified.');
    await press('Restart Kestry to Apply Update');
    expect(order).toEqual(['flush', 'apply_update']);
    expect(text()).toContain('Restarting Kestry...');
    expect(fake.commands()).toContain('apply_update');
  });

  it('installs nothing when a save fails, and says why', async () => {
    const fake = await downloaded({ apply_update: () => null });
    kestryAPI.registerWorkspaceFlushHook(async () => false);
    await press('Restart Kestry to Apply Update');
    expect(fake.commands()).not.toContain('apply_update');
    expect(text()).toContain('Some notes could not be saved, so the update was not installed.');
    expect(text()).toContain('Restart Kestry to Apply Update');
  });

  it('shows a failed install and lets it be tried again', async () => {
    await downloaded({
      apply_update: () => {
        throw 'Failed to launch installer: this installation is managed by the system\'s package manager';
      },
    });
    await press('Restart Kestry to Apply Update');
    expect(text()).toContain("Failed to launch installer: this installation is managed by the system's package manager");
    expect(text()).toContain('Restart Kestry to Apply Update');
  });
});
