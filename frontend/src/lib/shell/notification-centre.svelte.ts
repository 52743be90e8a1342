// The one notification centre of the window: reminders from the planner and the assistant's
// start-up progress, shown one at a time by the toaster, each reminder once per run.
import type { Unsubscribe } from '$lib/client/bridge';
import type { Reminder } from '$lib/client/types';

export interface StartupRecord {
  id: string;
  itemType: 'ai-init';
  title: string;
  time: '';
  phaseText: string;
  progressPct: number;
  modelName: string;
  isComplete: boolean;
}

export type AppNotification = Reminder | StartupRecord;

export interface NotificationServices {
  listen(name: string, handler: (payload: unknown) => void): Promise<Unsubscribe>;
  getPendingNotifications(): Promise<Reminder[]>;
  dismissNotification(itemType: string, id: string): Promise<boolean>;
  muteNotificationForToday(itemType: string, id: string): Promise<boolean>;
  /** Opens a page path (segments) in the workspace. */
  openPath(segments: string[]): void;
}

const REMINDER_MS = 6_000;
const STARTUP_MS = 30_000;
const STARTUP_DONE_MS = 3_500;

export const isStartupRecord = (n: AppNotification | null | undefined): n is StartupRecord => n?.itemType === 'ai-init';

const keyOf = (n: Reminder) => `${n.itemType}:${n.id}:${n.time}`;

export class NotificationCentre {
  active = $state<AppNotification | null>(null);
  queue = $state<AppNotification[]>([]);
  private timer: ReturnType<typeof setTimeout> | null = null;
  private seenKeys = new Set<string>();
  private subscriptions: Unsubscribe[] = [];
  private started = false;

  constructor(private readonly services: NotificationServices) {}

  async start(): Promise<void> {
    if (this.started) return;
    this.started = true;
    try {
      this.subscriptions.push(await this.services.listen('in-app-notification', (p) => this.enqueue(p as Reminder)));
    } catch (error) {
      console.error('Failed to listen for in-app notifications:', error);
    }
    try {
      this.subscriptions.push(
        await this.services.listen('ai-init-progress', (p) => {
          if (p && typeof p === 'object' && Object.keys(p).length > 0) this.startupProgress(p as Record<string, unknown>);
        }),
      );
    } catch (error) {
      console.error('Failed to listen for ai-init-progress notifications:', error);
    }
    try {
      for (const reminder of await this.services.getPendingNotifications()) this.enqueue(reminder);
    } catch (error) {
      console.error('Failed to fetch pending notifications:', error);
    }
  }

  stop(): void {
    this.clearTimer();
    this.queue = [];
    this.active = null;
    this.seenKeys.clear();
    for (const unsubscribe of this.subscriptions.splice(0)) unsubscribe();
    this.started = false;
  }

  enqueue(notification: AppNotification | Record<string, unknown>): void {
    const n = notification as AppNotification;
    if (isStartupRecord(n)) {
      const record = n as StartupRecord;
      this.startupProgress({
        id: record.id,
        modelName: record.modelName || record.title || 'Local AI',
        phaseText: record.phaseText || 'Indexing workspace context...',
        progressPct: record.progressPct ?? 0,
        done: record.isComplete,
      });
      return;
    }
    const reminder = n as Reminder;
    const key = keyOf(reminder);
    if (this.seenKeys.has(key)) return;
    this.seenKeys.add(key);
    if (!this.active) this.show(reminder);
    else if (this.active.id !== reminder.id && !this.queue.some((q) => q.id === reminder.id)) this.queue.push(reminder);
  }

  /** Start-up progress replaces the record on screen or waiting, so only one is ever kept. */
  startupProgress(progress: Record<string, unknown>): void {
    const percent = Math.min(100, Math.max(0, Math.round(Number(progress.progressPct) || 0)));
    const modelName = String(progress.modelName || 'Local AI');
    const isComplete = progress.done === true || percent >= 100;
    const record: StartupRecord = {
      id: String(progress.id || `ai-init-${progress.modelId ?? ''}`),
      itemType: 'ai-init',
      title: isComplete ? `${modelName} Ready` : `Initializing ${modelName}...`,
      time: '',
      phaseText: String(progress.phaseText ?? ''),
      progressPct: percent,
      modelName,
      isComplete,
    };
    if (this.active && (this.active.id === record.id || isStartupRecord(this.active))) {
      this.active = record;
      this.startTimer(record);
      return;
    }
    const waiting = this.queue.findIndex((q) => q.id === record.id || isStartupRecord(q));
    if (waiting >= 0) this.queue[waiting] = record;
    else if (this.active) this.queue.push(record);
    else this.show(record);
  }

  show(notification: AppNotification): void {
    this.clearTimer();
    this.active = notification;
    this.startTimer(notification);
  }

  /** Hides the notification on screen; a reminder is also dismissed on the native side. */
  dismiss(): void {
    const current = this.active;
    this.clearTimer();
    this.active = null;
    if (current && !isStartupRecord(current)) {
      this.services.dismissNotification(current.itemType, current.id).catch((error) => {
        console.error('Failed to dismiss notification:', error);
      });
    }
    this.next();
  }

  muteForToday(): void {
    const current = this.active;
    this.clearTimer();
    this.active = null;
    if (current && !isStartupRecord(current)) {
      this.services.muteNotificationForToday(current.itemType, current.id).catch((error) => {
        console.error('Failed to mute notification:', error);
      });
    }
    this.next();
  }

  goTo(): void {
    const current = this.active;
    if (current && !isStartupRecord(current)) {
      const page = current.pageId?.split('/').filter(Boolean) ?? [];
      if (page.length > 0) this.services.openPath(page);
      else this.services.openPath([current.itemType === 'event' ? '__calendar__' : '__tracker__']);
    }
    this.dismiss();
  }

  next(): void {
    const upcoming = this.queue.shift();
    if (upcoming) this.show(upcoming);
  }

  private startTimer(notification: AppNotification): void {
    this.clearTimer();
    const ms = isStartupRecord(notification) ? (notification.isComplete ? STARTUP_DONE_MS : STARTUP_MS) : REMINDER_MS;
    this.timer = setTimeout(() => {
      this.timer = null;
      this.active = null;
      this.next();
    }, ms);
  }

  private clearTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}
