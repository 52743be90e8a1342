// The Calendar's events and tasks, what of them is shown, where it is in time, and the
// changes made from it. A change is shown at once and taken back when it is refused.
import { kestryAPI } from '$lib/client/kestry-api';
import { extractTimeOfDay } from '$lib/stores/dates';
import { readStored, writeStored } from '$lib/stores/storage';
import type { EntityNotice } from '$lib/planner/planner-caches.svelte';
import { isDoneStatus, matchesText, type Item } from '$lib/planner/planner-filters';
import { passesViewFilters, viewFollowedPage, viewScope } from '$lib/planner/view-scope';
import type { WorkspaceStore } from '$lib/workspace/workspace-store';
import { eventItem, stepDate, taskItem, type CalendarItem, type CalendarLayout } from './calendar-rules';

const LAYOUTS: readonly CalendarLayout[] = ['month', 'week', 'day'];
const str = (value: unknown) => (typeof value === 'string' ? value : '');

export class CalendarState {
  tasks = $state<Item[]>([]);
  events = $state<Item[]>([]);
  layout = $state<CalendarLayout>('month');
  current = $state(new Date());
  showDeadlines = $state(true);
  filterText = $state('');
  failure = $state<string | null>(null);

  constructor(private readonly store: WorkspaceStore) {
    const stored = readStored('kestry_calendar_view_mode');
    if (LAYOUTS.includes(stored as CalendarLayout)) this.layout = stored as CalendarLayout;
  }

  readonly items = $derived.by(() => {
    const calendars = this.store.planner.calendars;
    const visible = new Set(calendars.filter((c) => c.isVisible !== false).map((c) => c.id));
    const scope = viewScope(this.store, true);
    const items: CalendarItem[] = [];
    for (const event of this.events) {
      const item = eventItem(event);
      if (calendars.length > 0 && !visible.has(item.calendarId)) continue;
      items.push(item);
    }
    if (this.showDeadlines) {
      for (const task of this.tasks) {
        const item = taskItem(task);
        if (item) items.push(item);
      }
    }
    return items.filter(
      (item) => passesViewFilters(this.store, scope, item.raw) && matchesText(this.filterText, [item.title, item.sourceTitle], item.tags),
    );
  });

  setLayout(layout: CalendarLayout): void {
    this.layout = layout;
    writeStored('kestry_calendar_view_mode', layout);
  }

  step(direction: 1 | -1): void {
    this.current = stepDate(this.current, this.layout, direction);
  }

  today(): void {
    this.current = new Date();
  }

  selectDay(date: Date): void {
    this.current = date;
    this.setLayout('day');
  }

  async load(): Promise<void> {
    try {
      const [tasks, events] = await Promise.all([kestryAPI.getScopedTasks(null), kestryAPI.getScopedEvents(null, null)]);
      this.tasks = tasks;
      this.events = events;
    } catch (error) {
      console.error('Failed to load calendar data:', error);
    }
  }

  onNotice(notice: EntityNotice): void {
    const list = notice.type === 'task' ? this.tasks : this.events;
    if (notice.action === 'delete') {
      if (notice.type === 'task') this.tasks = list.filter((x) => x.id !== notice.id);
      else this.events = list.filter((x) => x.id !== notice.id);
      return;
    }
    const found = list.find((x) => x.id === notice.id);
    if (!found) {
      void this.load();
      return;
    }
    const next: Item = { ...found };
    if (notice.title !== undefined) next.title = notice.title;
    if (notice.type === 'task') {
      if (notice.status !== undefined) next.status = notice.status;
      if (notice.date !== undefined) {
        next.dueDate = notice.date;
        next.deadline = notice.date;
      }
      this.tasks = this.tasks.map((t) => (t.id === next.id ? next : t));
    } else {
      if (notice.date !== undefined) {
        next.startTime = notice.date;
        next.date = null;
      }
      this.events = this.events.map((e) => (e.id === next.id ? next : e));
    }
  }

  async toggleTask(id: string): Promise<boolean> {
    const before = this.tasks.find((t) => t.id === id);
    if (!before) return false;
    const completed = !isDoneStatus(before.status);
    const status = completed ? 'Done' : 'To Do';
    this.failure = null;
    this.tasks = this.tasks.map((t) => (t.id === id ? { ...t, status } : t));
    if (!(await kestryAPI.updateScopedTask({ id, status }))) {
      console.error('Failed to toggle task from calendar:', id);
      this.tasks = this.tasks.map((t) => (t.id === id ? before : t));
      this.failure = 'The task could not be updated.';
      return false;
    }
    this.store.planner.notifyTaskUpdated({ id, status, completed });
    return true;
  }

  async createEvent(fields: { title: string; date: string; time: string; isAllDay: boolean; calendarId: string }): Promise<boolean> {
    const title = fields.title.trim();
    if (!title) return false;
    const startTime =
      fields.isAllDay || !fields.time.trim() ? fields.date : `${fields.date}T${extractTimeOfDay(fields.time, '09:00')}`;
    const event: Item = { title, startTime, date: fields.date, isAllDay: fields.isAllDay, calendarId: fields.calendarId };
    const nodeId = this.store.scope.sidebarScope.mode === 'follow_me' ? viewFollowedPage(this.store) : null;
    if (nodeId) event.nodeId = nodeId;
    const created = await kestryAPI.createScopedEvent(event);
    if (!created) {
      console.error('Failed to create event:', title);
      this.failure = 'The event could not be created.';
      return false;
    }
    this.failure = null;
    this.events = [...this.events, created];
    this.store.planner.notifyEventUpdated({
      id: str(created.id),
      title: str(created.title),
      startTime: str(created.startTime),
      nodeId: (created.nodeId as string | null) ?? null,
    });
    return true;
  }
}
