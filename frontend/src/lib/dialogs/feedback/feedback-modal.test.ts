import { afterEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, tick, unmount } from 'svelte';
import type { CommandHandler } from '$lib/client/fake-bridge';
import { appStatus } from '$lib/shell/app-status.svelte';
import { workspace } from '$lib/workspace';
import { initialNetworkStatus } from '$lib/workspace/settings.svelte';
import { fakeWorkspace, quietStoreTests } from '$lib/workspace/store-fixture';
import FeedbackModal from './FeedbackModal.svelte';

quietStoreTests();

let shown: ReturnType<typeof mount> | null = null;
const closed = vi.fn();
afterEach(() => {
  if (shown) unmount(shown);
  shown = null;
  closed.mockClear();
  document.body.innerHTML = '';
});

async function settle() {
  for (let i = 0; i < 5; i += 1) {
    await tick();
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  flushSync();
}

async function open(commands: Record<string, CommandHandler>, airGapped = false) {
  const fake = fakeWorkspace({ commands });
  await workspace.lifecycle.initWorkspace();
  workspace.settings.networkSecurity = { ...initialNetworkStatus(), isAirGapped: airGapped };
  appStatus.isOnline = true;
  shown = mount(FeedbackModal, { target: document.body, props: { open: true, onClose: closed } });
  await settle();
  return fake;
}

const notice = () => document.querySelector('[data-kestry-feedback-offline]')?.textContent?.replace(/\s+/g, ' ').trim() ?? null;
const submit = () => document.querySelector<HTMLButtonElement>('[data-kestry-feedback-submit]')!;
async function typeSubject(text: string) {
  const field = document.querySelector<HTMLInputElement>('input[name="subject"]')!;
  field.value = text;
  field.dispatchEvent(new Event('input', { bubbles: true }));
  await settle();
}
const press = (key: string) => window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true }));

describe('the feedback dialog offline', () => {
  it.each([
    ['the air gap on', true, () => true, 'You can disable Air-Gap in Settings → Network & AI to send reports.'],
    ['the probe answering false', false, () => false, 'Please reconnect your device or check your network status to enable submission.'],
    ['the probe failing', false, () => Promise.reject('no probe'), 'Please reconnect your device or check your network status to enable submission.'],
  ])('with %s shows its sentence and cannot send', async (_case, airGapped, probe, sentence) => {
    await open({ check_network_connectivity: probe }, airGapped);
    await typeSubject('A good subject');
    expect(notice()).toContain('An active internet connection is required to submit feedback.');
    expect(notice()).toContain(sentence);
    expect(submit().disabled).toBe(true);
  });

  it('online, with a subject, can send', async () => {
    await open({ check_network_connectivity: () => true });
    await typeSubject('A good subject');
    expect(notice()).toBeNull();
    expect(submit().disabled).toBe(false);
  });
});

describe('closing while a report is on its way', () => {
  it('Escape does nothing while sending and closes afterwards', async () => {
    let answer: (value: unknown) => void = () => {};
    const fake = await open({
      check_network_connectivity: () => true,
      submit_feedback: () => new Promise((resolve) => (answer = resolve)),
    });
    await typeSubject('A good subject');
    submit().click();
    await settle();
    expect(submit().textContent).toContain('Sending...');
    press('Escape');
    expect(closed).not.toHaveBeenCalled();
    answer({ success: false, message: '' });
    await settle();
    expect(document.querySelector('[data-kestry-feedback-error]')?.textContent).toBe('Unable to deliver feedback. Please try again later.');
    press('Escape');
    expect(closed).toHaveBeenCalledTimes(1);
    expect(fake.argsOf('submit_feedback')).toHaveLength(1);
  });
});
