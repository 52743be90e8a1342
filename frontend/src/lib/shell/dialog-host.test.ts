import { afterEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import { dialogs } from '$lib/stores/dialog-queue.svelte';
import DialogHost from './DialogHost.svelte';

describe('dialog host', () => {
  let host: ReturnType<typeof mount> | null = null;
  afterEach(() => {
    while (dialogs.active) dialogs.handleCancel();
    if (host) unmount(host);
    host = null;
    document.body.innerHTML = '';
  });

  const show = () => {
    host = mount(DialogHost, { target: document.body });
    flushSync();
  };
  const press = (key: string, target: EventTarget = document.body) => {
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
    target.dispatchEvent(event);
    return event;
  };

  it('confirms on Enter without the key reaching the page underneath', async () => {
    show();
    const underneath = vi.fn();
    document.addEventListener('keydown', underneath);
    const answer = dialogs.confirm({ message: 'Delete the page?' });
    flushSync();
    expect(document.querySelector('[role="dialog"]')?.textContent).toContain('Delete the page?');
    const event = press('Enter');
    expect(event.defaultPrevented).toBe(true);
    await expect(answer).resolves.toBe(true);
    expect(underneath).not.toHaveBeenCalled();
    document.removeEventListener('keydown', underneath);
  });

  it('cancels on Escape and on a click on the backdrop, showing the next dialog in turn', async () => {
    show();
    const first = dialogs.confirm('First?');
    const second = dialogs.confirm('Second?');
    flushSync();
    press('Escape');
    await expect(first).resolves.toBe(false);
    flushSync();
    expect(document.querySelector('[role="dialog"]')?.textContent).toContain('Second?');
    (document.querySelector('[role="presentation"]') as HTMLElement).click();
    await expect(second).resolves.toBe(false);
    flushSync();
    expect(document.querySelector('[role="dialog"]')).toBeNull();
  });

  it('lets keys through while no dialog is shown', () => {
    show();
    expect(press('Enter').defaultPrevented).toBe(false);
  });

  it('shows a prompt’s validation error and keeps it open', async () => {
    show();
    const answer = dialogs.prompt({ title: 'Rename', validate: (v) => (v ? null : 'Name required') });
    flushSync();
    press('Enter');
    flushSync();
    expect(document.body.textContent).toContain('Name required');
    const field = document.querySelector('input') as HTMLInputElement;
    field.value = 'Plans';
    field.dispatchEvent(new Event('input', { bubbles: true }));
    flushSync();
    expect(document.body.textContent).not.toContain('Name required');
    press('Enter');
    await expect(answer).resolves.toBe('Plans');
  });
});
