// Keeping the planner in step with the task and event entities of a note. Only new items are
// created; an item the planner already has gets only the fields that changed, so what the
// note does not show (description, recurrence, reminders, location, "In Progress") is kept.
import type { Editor } from '@tiptap/core';
import { addLocalDays, extractTimeOfDay, hasTimeComponent, parseDateTime, readLocalDay, toDateKey, toLocalDateKey } from '$lib/stores/dates';
import type { EntityAttrs, EntityType } from '../format/entity-elements';
import type { EntityHost } from './entity-host';

type PlannerItem = Record<string, unknown>;

export const DEFAULT_TITLE: Record<EntityType, string> = { task: 'Untitled Task', event: 'Upcoming Event' };

/** The words the planner stores; the notice carries these so that the Tracker shows them as they are. */
export const statusWord = (completed: boolean) => (completed ? 'Done' : 'To Do');

const text = (value: unknown) => (typeof value === 'string' ? value : '');
const titleOf = (a: Pick<EntityAttrs, 'title' | 'entityType'>) => a.title.trim() || DEFAULT_TITLE[a.entityType];
const isDone = (status: unknown) => ['done', 'completed'].includes(text(status).toLowerCase());

/** An entity with no planner item of its own yet. */
export const isShell = (a: Pick<EntityAttrs, 'id' | 'isForwardShell'>) => a.isForwardShell || !a.id || a.id.startsWith('draft_');

/** The item the caches or the planner hold under this id, or null. */
async function storedItem(host: EntityHost, id: string, type: EntityType): Promise<PlannerItem | null> {
  const cached = type === 'task' ? host.store.scopedTasks : host.store.scopedEvents;
  const known = cached.find((item) => item.id === id);
  if (known) return known;
  return (type === 'task' ? await host.api.getTaskById(id) : await host.api.getEventById(id)) ?? null;
}

const DAY_MS = 86_400_000;
const CLOCK = /^\d{1,2}:\d{2}$/;

/** A stored start or end as a moment; a bare clock time is read on the given day. */
function storedMoment(value: unknown, day: string): Date | null {
  const t = text(value).trim();
  if (CLOCK.test(t)) return day ? parseDateTime(`${day}T${t}`) : null;
  return parseDateTime(t);
}

/** How long a stored event lasts, in milliseconds; 0 when its start or end cannot be read. */
function storedLength(event: PlannerItem | null): number {
  if (!event) return 0;
  const start = storedMoment(event.startTime, text(event.date));
  const end = storedMoment(event.endTime, text(event.endDate) || text(event.date));
  if (!start || !end) return 0;
  const length = end.getTime() - start.getTime();
  // clock times with no end day of their own: an end before the start is on the next day
  if (length < 0 && CLOCK.test(text(event.endTime).trim()) && !text(event.endDate)) return length + DAY_MS;
  return Math.max(0, length);
}

/** The end of an event that starts at `start` and lasts `length`, in the start's form. */
function endAfter(start: string, length: number): string {
  if (length <= 0) return start;
  if (start.includes('T')) {
    const at = parseDateTime(start);
    return at ? new Date(at.getTime() + length).toISOString() : start;
  }
  const day = readLocalDay(start);
  return day ? toLocalDateKey(addLocalDays(day, Math.round(length / DAY_MS))) : start;
}

/**
 * An event's date as the planner takes it: all day when there is no time of day, lasting
 * `length`. The day goes along, since the planner otherwise keeps the old one (or, on
 * creation, takes the text before "T", which is the UTC day of an instant).
 */
function eventTimes(date: string, length = 0): PlannerItem {
  const start = date || new Date().toISOString();
  return { date: toDateKey(start), startTime: start, endTime: endAfter(start, length), isAllDay: !date || !start.includes('T') };
}

function taskCreation(a: EntityAttrs, nodeId: string | null): PlannerItem {
  const task: PlannerItem = { title: titleOf(a), status: a.completed ? 'done' : 'todo' };
  if (a.description?.trim()) task.description = a.description.trim();
  if (a.priority && a.priority !== 'none') task.priority = a.priority;
  if (a.date) task.dueDate = a.date;
  if (nodeId) task.nodeId = nodeId;
  return task;
}

function announceTask(host: EntityHost, stored: PlannerItem, fallbackId: string): void {
  host.store.notifyTaskUpdated({
    id: text(stored.id) || fallbackId,
    title: text(stored.title),
    status: text(stored.status),
    completed: isDone(stored.status),
    dueDate: (stored.dueDate as string | null | undefined) ?? null,
    priority: (stored.priority as string | null | undefined) ?? null,
    ...(stored.nodeId ? { nodeId: stored.nodeId } : {}),
  });
}

function announceEvent(host: EntityHost, stored: PlannerItem, fallbackId: string): void {
  host.store.notifyEventUpdated({
    id: text(stored.id) || fallbackId,
    title: text(stored.title),
    startTime: text(stored.startTime) || null,
    endTime: text(stored.endTime) || null,
    ...(typeof stored.isAllDay === 'boolean' ? { isAllDay: stored.isAllDay } : {}),
    ...(stored.nodeId ? { nodeId: stored.nodeId } : {}),
  });
}

/** Creates the item; with `withId` false the planner picks the id. The stored record, or null. */
async function createItem(host: EntityHost, a: EntityAttrs, nodeId: string | null, withId: boolean): Promise<PlannerItem | null> {
  if (a.entityType === 'task') {
    const created = await host.api.createScopedTask({ ...(withId ? { id: a.id } : {}), ...taskCreation(a, nodeId) });
    if (created) announceTask(host, created, a.id);
    return created;
  }
  const event: PlannerItem = { ...(withId ? { id: a.id } : {}), title: titleOf(a), ...eventTimes(a.date) };
  if (a.description?.trim()) event.notes = a.description.trim();
  if (nodeId) event.nodeId = nodeId;
  const created = await host.api.createScopedEvent(event);
  if (created) announceEvent(host, created, a.id);
  return created;
}

/** Whether two entity dates name the same day, or the same moment, in whatever text. */
function sameEntityDate(a: string, b: string): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  const timed = hasTimeComponent(a);
  if (timed !== hasTimeComponent(b)) return false;
  const x = timed ? parseDateTime(a) : readLocalDay(a);
  const y = timed ? parseDateTime(b) : readLocalDay(b);
  return !!x && !!y && x.getTime() === y.getTime();
}

/**
 * The fields of `next` that differ from `before`, in the planner's terms. A moved event keeps
 * the length of the `stored` one.
 */
export function changedFields(before: EntityAttrs, next: EntityAttrs, stored: PlannerItem | null = null): PlannerItem {
  const out: PlannerItem = {};
  if (titleOf(before) !== titleOf(next)) out.title = titleOf(next);
  if ((before.description ?? '').trim() !== (next.description ?? '').trim()) {
    out[next.entityType === 'task' ? 'description' : 'notes'] = (next.description ?? '').trim();
  }
  if (!sameEntityDate(before.date, next.date)) {
    if (next.entityType === 'task') out.dueDate = next.date || null;
    else {
      Object.assign(out, eventTimes(next.date, storedLength(stored)));
      if (text(stored?.endDate)) out.endDate = toDateKey(text(out.endTime));
    }
  }
  if (next.entityType === 'task') {
    if (before.completed !== next.completed) out.status = statusWord(next.completed);
    if ((before.priority || 'none') !== (next.priority || 'none')) out.priority = next.priority || 'none';
  }
  return out;
}

/**
 * The planner side of a committed entity. A shell is created without an id and the planner's
 * id is returned for the node to adopt; a new id is created under that id; a known item is
 * updated with the changed fields only. Failures are logged and leave the node as it is.
 */
export async function syncEntity(host: EntityHost, before: EntityAttrs, next: EntityAttrs): Promise<{ adoptedId: string } | null> {
  const failure = next.entityType === 'task' ? 'Failed to sync task to backend:' : 'Failed to sync event to backend:';
  const page = host.activePath();
  try {
    if (isShell(next)) {
      const created = await createItem(host, next, page, false);
      const id = text(created?.id);
      return id ? { adoptedId: id } : null;
    }
    const stored = await storedItem(host, next.id, next.entityType);
    if (!stored) {
      await createItem(host, next, page, true);
      return null;
    }
    const changes = changedFields(before, next, stored);
    if (Object.keys(changes).length === 0) return null;
    if (next.entityType === 'task') {
      if (!(await host.api.updateScopedTask({ id: next.id, ...changes }))) throw new Error('the task was not stored');
      host.store.notifyTaskUpdated({
        id: next.id,
        ...changes,
        ...('status' in changes ? { completed: next.completed } : {}),
      });
    } else {
      const stored = await host.api.updateScopedEvent({ id: next.id, ...changes });
      if (!stored) throw new Error('the event was not stored');
      announceEvent(host, stored, next.id);
    }
  } catch (error) {
    console.error(failure, error);
  }
  return null;
}

/** A task's checkbox: the stored words, then the notice. */
export async function toggleEntityTask(host: EntityHost, id: string, completed: boolean): Promise<boolean> {
  const status = statusWord(completed);
  try {
    if (!(await host.api.updateScopedTask({ id, status }))) throw new Error('the task was not stored');
    host.store.notifyTaskUpdated({ id, status, completed });
    return true;
  } catch (error) {
    console.error('Failed to update task status in SQLite:', error);
    return false;
  }
}

/** An existing item placed in a page is linked to it, not created again. */
export async function linkEntityToPage(host: EntityHost, id: string, type: EntityType, page: string): Promise<void> {
  try {
    await host.api.addItemPage(id, type, page);
    if (type === 'task') {
      await host.api.updateScopedTask({ id, addPageId: page });
      host.store.notifyTaskUpdated({ id, addPageId: page });
    } else {
      await host.api.updateScopedEvent({ id, addPageId: page });
      host.store.notifyEventUpdated({ id, addPageId: page });
    }
  } catch (error) {
    console.error(type === 'task' ? 'Failed to sync task to backend:' : 'Failed to sync event to backend:', error);
  }
}

const pad2 = (n: number) => String(n).padStart(2, '0');
const HOUR_MS = 3_600_000;

/**
 * The local day and clock time an entity date starts at: an instant's own here, not its UTC
 * text, which is a day off far from UTC. An untimed date starts at 09:00.
 */
export function eventStartOf(date: string): { day: string; start: string } {
  return { day: toDateKey(date), start: hasTimeComponent(date) ? extractTimeOfDay(date) : '09:00' };
}

/** One hour after a clock time, on the clock; for a start whose day cannot be read. */
function hourAfter(start: string): string {
  const [h, m] = start.split(':').map(Number);
  return `${pad2(((Number.isFinite(h) ? h : 9) + 1) % 24)}:${pad2(Number.isFinite(m) ? m : 0)}`;
}

/** The end an hour after the start, in time: its clock, and its day when that is a later one. */
function hourLater(day: string, start: string): { endTime: string; endDate?: string } {
  const at = parseDateTime(`${day}T${start}`);
  if (!at) return { endTime: hourAfter(start) };
  const end = new Date(at.getTime() + HOUR_MS);
  const endDay = toLocalDateKey(end);
  return { endTime: extractTimeOfDay(end), ...(endDay !== day ? { endDate: endDay } : {}) };
}

interface ShellAt {
  pos: number;
  attrs: EntityAttrs;
}

function shellsOf(editor: Editor): ShellAt[] {
  const found: ShellAt[] = [];
  editor.state.doc.descendants((node, pos) => {
    if (node.type.name !== 'kestryInlineEntity' && node.type.name !== 'kestryBlockEntity') return true;
    const attrs = node.attrs as EntityAttrs;
    if (isShell(attrs)) found.push({ pos, attrs });
    return false;
  });
  return found;
}

async function materialize(host: EntityHost, a: EntityAttrs, page: string): Promise<PlannerItem | null> {
  const description = a.description?.trim();
  if (a.entityType === 'task') {
    const task: PlannerItem = { title: titleOf(a), status: statusWord(a.completed), nodeId: page, pageId: page };
    if (description) task.description = description;
    if (a.priority && a.priority !== 'none') task.priority = a.priority;
    if (a.date) task.dueDate = a.date;
    const created = await host.api.createScopedTask(task);
    if (created) announceTask(host, created, text(created.id));
    return created;
  }
  const { day, start } = eventStartOf(a.date);
  const timed = hasTimeComponent(a.date) && start !== '00:00';
  const event: PlannerItem = {
    title: titleOf(a),
    date: day,
    startTime: start,
    ...hourLater(day, start),
    isAllDay: !timed,
    nodeId: page,
    pageId: page,
  };
  if (description) event.notes = description;
  const created = await host.api.createScopedEvent(event);
  if (created) announceEvent(host, created, text(created.id));
  return created;
}

/**
 * Gives every shell of the document (a forward shell or a draft id) its planner item, in
 * document order, and re-keys the nodes in one transaction. A shell whose creation answers
 * nothing keeps its draft id. The number of items created.
 */
export async function materializeEntityShells(editor: Editor, page: string, host: EntityHost): Promise<number> {
  const adopted = new Map<string, string>();
  for (const { attrs } of shellsOf(editor)) {
    if (adopted.has(attrs.id)) continue;
    try {
      const created = await materialize(host, attrs, page);
      const id = text(created?.id);
      if (id) adopted.set(attrs.id, id);
    } catch (error) {
      console.error(attrs.entityType === 'task' ? 'Failed to sync task to backend:' : 'Failed to sync event to backend:', error);
    }
  }
  if (adopted.size === 0 || editor.isDestroyed) return adopted.size;
  const tr = editor.state.tr;
  // the document may have changed while the planner answered: positions are found again
  for (const { pos, attrs } of shellsOf(editor)) {
    const id = adopted.get(attrs.id);
    if (id) tr.setNodeMarkup(pos, undefined, { ...attrs, id, isForwardShell: false });
  }
  if (tr.docChanged) editor.view.dispatch(tr);
  return adopted.size;
}

/** Re-keys the entity whose id is `from` after its shell was created in the planner. */
export function adoptEntityId(editor: Editor, from: string, to: string): void {
  if (editor.isDestroyed) return;
  const tr = editor.state.tr;
  editor.state.doc.descendants((node, pos) => {
    if (node.type.name !== 'kestryInlineEntity' && node.type.name !== 'kestryBlockEntity') return true;
    if (node.attrs.id === from) tr.setNodeMarkup(pos, undefined, { ...node.attrs, id: to, isForwardShell: false });
    return false;
  });
  if (tr.docChanged) editor.view.dispatch(tr);
}
