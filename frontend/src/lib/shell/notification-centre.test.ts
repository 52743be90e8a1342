import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Reminder } from '$lib/client/types';
import { NotificationCentre } from './notification-centre.svelte';

const reminder = (id: string, extra: Partial<Reminder> = {}): Reminder => ({
  id,
  itemType: 'task',
  title: `Task ${id}`,
  time: '2024-03-13T15:00',
  ...extra,
});

function centre(pending: Reminder[] = []) {
  const handlers = new Map<string, (payload: unknown) => void>();
  const services = {
    listen: vi.fn(async (name: string, handler: (payload: unknown) => void) => {
      handlers.set(name, handler);
      return () => handlers.delete(name);
    }),
    getPendingNotifications: vi.fn(async () => pending),
    dismissNotification: vi.fn(async () => true),
    muteNotificationForToday: vi.fn(async () => true),
    openPath: vi.fn(),
  };
  return { centre: new NotificationCentre(services), services, emit: (name: string, p: unknown) => handlers.get(name)?.(p) };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('notification centre', () => {
  it('shows a reminder once when it comes both pending and as an event', async () => {
    const { centre: c, emit } = centre([reminder('a')]);
    await c.start();
    emit('in-app-notification', reminder('a'));
    expect(c.active?.id).toBe('a');
    expect(c.queue).toHaveLength(0);
  });

  it('queues reminders that arrive together and shows the next on dismiss', async () => {
    const { centre: c, services } = centre([reminder('a'), reminder('b'), reminder('c')]);
    await c.start();
    expect([c.active?.id, c.queue.length]).toEqual(['a', 2]);
    c.dismiss();
    expect(services.dismissNotification).toHaveBeenCalledWith('task', 'a');
    expect(c.active?.id).toBe('b');
  });

  it('hides a reminder after 6 seconds without telling the native side', async () => {
    const { centre: c, services } = centre([reminder('a')]);
    await c.start();
    vi.advanceTimersByTime(6_000);
    expect(c.active).toBeNull();
    expect(services.dismissNotification).not.toHaveBeenCalled();
  });

  it('replaces start-up progress in place and hides it 3.5 s after it completes', async () => {
    const { centre: c, emit } = centre();
    await c.start();
    emit('ai-init-progress', { id: 'ai-init-toval', modelId: 'toval', modelName: 'Toval', progressPct: 40, done: false });
    expect(c.active).toMatchObject({ title: 'Initializing Toval...', progressPct: 40 });
    emit('ai-init-progress', { id: 'ai-init-toval', modelId: 'toval', modelName: 'Toval', progressPct: 100, done: false });
    expect(c.active).toMatchObject({ title: 'Toval Ready', progressPct: 100, isComplete: true });
    vi.advanceTimersByTime(3_499);
    expect(c.active).not.toBeNull();
    vi.advanceTimersByTime(1);
    expect(c.active).toBeNull();
  });

  it.each([
    [reminder('e', { itemType: 'event' }), ['__calendar__']],
    [reminder('t'), ['__tracker__']],
    [reminder('p', { pageId: 'Projects//Plan' }), ['Projects', 'Plan']],
  ])('"Go To" for %o opens %o', async (r, path) => {
    const { centre: c, services } = centre([r]);
    await c.start();
    c.goTo();
    expect(services.openPath).toHaveBeenCalledWith(path);
    expect(services.dismissNotification).toHaveBeenCalled();
  });

  it('mutes a reminder instead of dismissing it', async () => {
    const { centre: c, services } = centre([reminder('a')]);
    await c.start();
    c.muteForToday();
    expect(services.muteNotificationForToday).toHaveBeenCalledWith('task', 'a');
    expect(services.dismissNotification).not.toHaveBeenCalled();
  });
});
