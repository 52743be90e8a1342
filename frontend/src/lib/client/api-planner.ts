// Tasks, subtasks, events, calendars, tags, item links and reminders. Every failure is
// logged under the method's own name.
import { orFallback, succeeded } from './call';
import type { PlannerRecord, Reminder } from './types';

const list = <T = PlannerRecord>(method: string, name: string, args?: Record<string, unknown>) =>
  orFallback<T[]>(name, args, [], `${method} error:`);
const record = <T = PlannerRecord>(method: string, name: string, args?: Record<string, unknown>) =>
  orFallback<T | null>(name, args, null, `${method} error:`);
const done = (method: string, name: string, args?: Record<string, unknown>) => succeeded(name, args, `${method} error:`);

const isCleared = (value: unknown) => value === null || value === '';

/**
 * The update payload with its clear flags: a date is cleared only when its key is present and
 * null or empty. An absent key leaves the stored date alone.
 */
export function taskUpdatePayload(task: PlannerRecord): PlannerRecord {
  const payload: PlannerRecord = { ...task };
  if ('dueDate' in task && isCleared(task.dueDate)) payload.clearDueDate = true;
  if ('deadline' in task && isCleared(task.deadline)) payload.clearDeadline = true;
  return payload;
}

export function subtaskUpdatePayload(subtask: PlannerRecord): PlannerRecord {
  const payload: PlannerRecord = { ...subtask };
  if ('deadline' in subtask && isCleared(subtask.deadline)) payload.clearDeadline = true;
  return payload;
}

export const plannerApi = {
  getTaskById: (id: string) => record('getTaskById', 'get_task_by_id', { id }),
  getEventById: (id: string) => record('getEventById', 'get_event_by_id', { id }),
  getScopedTasks: (scopeNodeId?: string | null) =>
    list('getScopedTasks', 'get_scoped_tasks', { scopeNodeId: scopeNodeId ?? null }),
  getScopedEvents: (scopeNodeId?: string | null, calendarId?: string | null) =>
    list('getScopedEvents', 'get_scoped_events', { scopeNodeId: scopeNodeId ?? null, calendarId: calendarId ?? null }),
  getScopedContext: (scopeNodeId?: string | null) =>
    list('getScopedContext', 'get_scoped_context', { scopeNodeId: scopeNodeId ?? null }),
  getScopeTree: () => list('getScopeTree', 'get_scope_tree'),
  createScopedTask: (task: PlannerRecord) => record('createScopedTask', 'create_scoped_task', { task }),
  // These three answer whether the change was stored, so that a view can take its own back.
  updateScopedTask: (task: PlannerRecord) =>
    done('updateScopedTask', 'update_scoped_task', { task: taskUpdatePayload(task) }),
  deleteScopedTask: (id: string) => done('deleteScopedTask', 'delete_scoped_task', { id }),
  deleteScopedEvent: (id: string) => done('deleteScopedEvent', 'delete_scoped_event', { id }),
  createScopedEvent: (event: PlannerRecord) => record('createScopedEvent', 'create_scoped_event', { event }),
  updateScopedEvent: (event: PlannerRecord) => record('updateScopedEvent', 'update_scoped_event', { event }),
  getCalendars: () => list('getCalendars', 'get_calendars'),
  createCalendar: (calendar: PlannerRecord) => record('createCalendar', 'create_calendar', { calendar }),
  updateCalendar: (calendar: PlannerRecord) => record('updateCalendar', 'update_calendar', { calendar }),
  deleteCalendar: (id: string) => done('deleteCalendar', 'delete_calendar', { id }),
  getSubtasks: (taskId: string) => list('getSubtasks', 'get_subtasks', { taskId }),
  createSubtask: (subtask: PlannerRecord) => record('createSubtask', 'create_subtask', { subtask }),
  updateSubtask: (subtask: PlannerRecord) =>
    record('updateSubtask', 'update_subtask', { subtask: subtaskUpdatePayload(subtask) }),
  deleteSubtask: (id: string) => done('deleteSubtask', 'delete_subtask', { id }),
  getPendingNotifications: () => list<Reminder>('getPendingNotifications', 'get_pending_notifications'),
  dismissNotification: (itemType: string, id: string) =>
    done('dismissNotification', 'dismiss_notification', { itemType, id }),
  muteNotificationForToday: (itemType: string, id: string) =>
    done('muteNotificationForToday', 'mute_notification_for_today', { itemType, id }),
  getTags: () => list('getTags', 'get_tags'),
  createTag: (payload: PlannerRecord) => record('createTag', 'create_tag', { payload }),
  updateTag: (payload: PlannerRecord) => record('updateTag', 'update_tag', { payload }),
  deleteTag: (id: string) => done('deleteTag', 'delete_tag', { id }),
  getItemTags: (itemId: string, itemType: string) => list('getItemTags', 'get_item_tags', { itemId, itemType }),
  getItemPages: (itemId: string, itemType: string) =>
    list<string>('getItemPages', 'get_item_pages', { itemId, itemType }),
  setItemTags: (itemId: string, itemType: string, tagIds: string[]) =>
    done('setItemTags', 'set_item_tags', { itemId, itemType, tagIds }),
  addItemTag: (itemId: string, itemType: string, tagId: string) =>
    done('addItemTag', 'add_item_tag', { itemId, itemType, tagId }),
  removeItemTag: (itemId: string, itemType: string, tagId: string) =>
    done('removeItemTag', 'remove_item_tag', { itemId, itemType, tagId }),
  getTaggedItems: (tagId: string) =>
    list<{ itemId: string; itemType: string }>('getTaggedItems', 'get_tagged_items', { tagId }),
  addItemPage: (itemId: string, itemType: string, pageId: string) =>
    done('addItemPage', 'add_item_page', { itemId, itemType, pageId }),
  removeItemPage: (itemId: string, itemType: string, pageId: string) =>
    done('removeItemPage', 'remove_item_page', { itemId, itemType, pageId }),
  setItemPages: (itemId: string, itemType: string, pageIds: string[]) =>
    done('setItemPages', 'set_item_pages', { itemId, itemType, pageIds }),
};
