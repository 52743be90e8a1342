import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, tick, unmount } from 'svelte';
import type { FakeBridge } from '$lib/client/fake-bridge';
import { dialogs } from '$lib/stores/dialog-queue.svelte';
import { fakeWorkspace } from '$lib/workspace/store-fixture';
import ImporterModal from './ImporterModal.svelte';

let shown: ReturnType<typeof mount> | null = null;
let bridge: FakeBridge;
let finishImport: (answer: unknown) => void = () => {};
const closed = vi.fn();

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  ({ bridge } = fakeWorkspace({
    commands: {
      select_import_source: () => '/home/ann/Vault',
      inspect_import_source: () => ({ total_documents: 0, total_attachments: 2, detected_folders: ['a'] }),
      execute_import: () => new Promise((resolve) => (finishImport = resolve)),
      cancel_import: () => null,
    },
  }));
  bridge.ready();
});
afterEach(() => {
  if (shown) unmount(shown);
  shown = null;
  closed.mockClear();
  while (dialogs.active) dialogs.handleCancel();
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

const settle = async () => {
  for (let i = 0; i < 5; i += 1) await tick();
  flushSync();
};
const text = () => document.body.textContent?.replace(/\s+/g, ' ') ?? '';
const step = () => Number(document.querySelector('[data-importer-step]')?.getAttribute('data-importer-step'));
const button = (label: string) => [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === label)!;
const press = async (label: string) => {
  button(label).click();
  await settle();
};

async function runningImport(subfolder?: string) {
  shown = mount(ImporterModal, { target: document.body, props: { isOpen: true, onClose: closed } });
  await settle();
  await press('Next: Select Source');
  await press('Browse Files / Folders...');
  await press('Inspect & Verify');
  if (subfolder !== undefined) {
    document.querySelector<HTMLInputElement>('input[value="subfolder"]')!.click();
    flushSync();
    const field = document.querySelector<HTMLInputElement>('input[placeholder="Folder name (e.g. Imported Notes)"]')!;
    field.value = subfolder;
    field.dispatchEvent(new Event('input'));
    flushSync();
  }
  await press('Start Migration');
}

describe('the importer dialog', () => {
  it('counts a source with no documents as item 0 of 1, then follows the reports', async () => {
    await runningImport();
    expect(text()).toContain('Item 0 of 1');
    bridge.emit('import-progress', { current_index: 40, total_items: 80, current_file: 'notes/a.md', percentage: 50 });
    flushSync();
    expect([text().includes('Item 40 of 80'), text().includes('50%'), text().includes('notes/a.md')]).toEqual([true, true, true]);
  });

  it.each([
    ['a blank subfolder name', '   ', null],
    ['a named subfolder', ' Old Notes ', 'Old Notes'],
  ])('sends %s as %j', async (_, name, sent) => {
    await runningImport(name);
    expect(bridge.argsOf('execute_import')[0]).toEqual({ platform: 'obsidian', path: '/home/ann/Vault', targetSubfolder: sent });
  });

  it('ignores Escape while importing, and asks before the close button cancels', async () => {
    await runningImport();
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    await settle();
    expect(step()).toBe(4);
    document.querySelector<HTMLButtonElement>('button[aria-label="Close migration dialog"]')!.click();
    await settle();
    expect(dialogs.active?.title).toBe('Cancel Import');
    dialogs.handleConfirm();
    await settle();
    expect([bridge.commandNames().includes('cancel_import'), closed.mock.calls.length]).toEqual([true, 1]);
  });

  it('drops the answer of an import the user left, so the next opening starts at step 1', async () => {
    await runningImport();
    document.querySelector<HTMLButtonElement>('button[aria-label="Close migration dialog"]')!.click();
    await settle();
    dialogs.handleConfirm();
    await settle();
    finishImport({ total_documents: 3, total_attachments: 0, warnings: [], success: true });
    await settle();
    expect([step(), text().includes('Migration Completed')]).toEqual([1, false]);
  });

  it('shows a stopped import on step 5 with the native text, and Retry goes back to the source', async () => {
    bridge.handle('execute_import', () => {
      throw 'Import cancelled by user';
    });
    await runningImport();
    expect([step(), text().includes('Migration Incomplete'), text().includes('Import cancelled by user')]).toEqual([5, true, true]);
    await press('Retry');
    expect([step(), text().includes('/home/ann/Vault')]).toEqual([2, true]);
  });
});
