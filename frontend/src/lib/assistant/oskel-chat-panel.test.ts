import { afterEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, tick, unmount } from 'svelte';
import { workspace } from '$lib/workspace';
import { fakeWorkspace } from '$lib/workspace/store-fixture';
import OskelChatPanel from './OskelChatPanel.svelte';
import type { GenerateStream } from './chat-host';

let shown: ReturnType<typeof mount> | null = null;
afterEach(() => {
  if (shown) unmount(shown);
  shown = null;
  document.body.innerHTML = '';
  vi.restoreAllMocks();
});

function show(installed: boolean, stream: GenerateStream = async () => {}) {
  fakeWorkspace({ commands: { ai_debug_log: () => null } });
  workspace.models.aiStatus = { oskelAvailable: installed, oskelSizeBytes: installed ? 8 * 1024 ** 3 : undefined, tovalAvailable: false, networkProhibited: false };
  workspace.models.enabledModels = { ...workspace.models.enabledModels, oskel: true };
  shown = mount(OskelChatPanel, { target: document.body, props: { stream } });
  flushSync();
}

const text = () => document.body.textContent?.replace(/\s+/g, ' ') ?? '';
const field = () => document.querySelector('textarea') as HTMLTextAreaElement;
function type(value: string) {
  field().value = value;
  field().setSelectionRange(value.length, value.length);
  field().dispatchEvent(new Event('input', { bubbles: true }));
  flushSync();
}
const key = (name: string) => {
  field().dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true }));
  flushSync();
};

describe('the Oskel panel', () => {
  // the tools panel drops the widget once the model goes, but the panel sees the change first
  it.each([
    ['not installed when mounted', false, () => {}],
    ['switched off while mounted', true, () => void (workspace.models.enabledModels = { ...workspace.models.enabledModels, oskel: false })],
    ['removed while mounted', true, () => void (workspace.models.aiStatus = { ...workspace.models.aiStatus, oskelAvailable: false })],
  ])('%s: the card whose button opens the model settings', (_case, installedAtMount, change) => {
    const openSettings = vi.spyOn(workspace.dialogs, 'openSettings').mockReturnValue(true);
    show(installedAtMount);
    if (installedAtMount) expect(document.querySelector('textarea')).not.toBeNull();
    change();
    flushSync();
    expect(text()).toContain('Oskel Model Required');
    expect(document.querySelector('textarea')).toBeNull();
    [...document.querySelectorAll('button')].find((b) => b.textContent?.includes('Download in Settings'))!.click();
    expect(openSettings).toHaveBeenCalledWith('network-ai');
  });

  it('streams a reply into a bubble, then shows it with a plan card listing its operation', async () => {
    let finish: (() => void) | null = null;
    const stream: GenerateStream = async (_payload, onToken, onDone) => {
      onToken?.('{"tool": "create_task", ');
      finish = () => {
        onToken?.('"parameters": {"title": "Budget review"}}');
        onDone?.();
      };
    };
    show(true, stream);
    expect(text()).toContain('Context-aware workspace assistant');
    type('plan it');
    key('Enter');
    await tick();
    flushSync();
    expect(document.querySelector('[data-kestry-chat-streaming]')?.textContent).toContain('create_task');
    finish!();
    await tick();
    flushSync();
    expect(text()).toContain('Proposed Action Plan');
    expect(document.querySelector('[aria-label="Operations"]')?.textContent).toBe('Create task "Budget review"');
    expect([...document.querySelectorAll('button')].some((b) => b.textContent?.trim() === 'Add Task')).toBe(true);
  });

  it('Enter in the open picker with no matching rows neither sends nor closes it', () => {
    const stream = vi.fn(async () => {});
    show(true, stream);
    type('see @zzz');
    expect(text()).toContain('No matching pages');
    key('Enter');
    expect(stream).not.toHaveBeenCalled();
    expect(text()).toContain('No matching pages');
  });
});
