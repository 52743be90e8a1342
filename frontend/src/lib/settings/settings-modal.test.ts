import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import { workspace } from '$lib/workspace';
import { UNLOCKED, fakeWorkspace } from '$lib/workspace/store-fixture';
import SettingsModal from './SettingsModal.svelte';

let shown: ReturnType<typeof mount> | null = null;
const closed = vi.fn();

beforeAll(async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  fakeWorkspace({ commands: { security_debug_log: () => null } });
  await workspace.lifecycle.initWorkspace();
});
afterEach(() => {
  if (shown) unmount(shown);
  shown = null;
  closed.mockClear();
  document.body.innerHTML = '';
});
afterAll(() => vi.restoreAllMocks());

function open(initialTab: string) {
  shown = mount(SettingsModal, { target: document.body, props: { initialTab, onClose: closed } });
  flushSync();
}
const heading = () => document.querySelector('header h2')?.textContent?.trim();
const text = () => document.body.textContent?.replace(/\s+/g, ' ') ?? '';
const press = (key: string) => {
  window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
  flushSync();
};
const button = (label: string) => [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === label)!;

describe('the settings dialog', () => {
  it.each([
    ['TAGS', 'Editor & Workspace', 'Manage Tags'],
    ['spellcheck', 'Editor & Workspace', 'Spell Check Settings'],
    ['privacy', 'Privacy & Security', 'Status: Unprotected'],
    ['no-such-tab', 'General', 'Startup Behaviour'],
  ])('opened with %j shows %s', (tab, title, content) => {
    workspace.security.takeSecurityStatus(UNLOCKED);
    open(tab);
    expect([heading(), text().includes(content)]).toEqual([title, true]);
  });

  it('takes Escape for the tag form first, then closes', () => {
    open('tags');
    button('Add Tag').click();
    flushSync();
    expect(document.querySelector('form[aria-label="Tag form"]')).not.toBeNull();
    press('Escape');
    expect([document.querySelector('form[aria-label="Tag form"]'), closed.mock.calls.length]).toEqual([null, 0]);
    press('Escape');
    expect(closed).toHaveBeenCalledTimes(1);
  });

  it('remembers the chosen tab for the next opening', () => {
    open('general');
    button('Support & Tips').click();
    flushSync();
    expect([heading(), workspace.dialogs.settingsInitialTab]).toEqual(['Support & Tips', 'about-support']);
  });
});
