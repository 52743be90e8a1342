// What the event widgets change: deleting an event and adding one. Each tells the store on
// success; a failure is logged and answers false, so the widget takes its own change back.
import { kestryAPI } from '$lib/client/kestry-api';
import { workspace } from '$lib/workspace';
import { newEventStart } from './event-rows';

export async function deleteEvent(id: string, log = 'Failed to delete event:'): Promise<boolean> {
  try {
    if (!(await kestryAPI.deleteScopedEvent(id))) throw new Error('the event was not deleted');
    workspace.planner.notifyEntityDeleted(id, 'event');
    return true;
  } catch (error) {
    console.error(log, error);
    return false;
  }
}

export async function addEvent(title: string, dateKey: string, timeText: string): Promise<void> {
  const { startTime, isAllDay } = newEventStart(dateKey, timeText);
  const scopeNode = workspace.scope.sidebarScope.nodeId;
  const nodeId = scopeNode && !scopeNode.startsWith('__') ? scopeNode : null;
  try {
    const created = await kestryAPI.createScopedEvent({ title: title.trim(), startTime, date: dateKey, isAllDay, nodeId });
    if (!created || typeof created.id !== 'string') throw new Error('the event was not created');
    workspace.planner.notifyEventUpdated({ id: created.id, title: title.trim(), startTime, isAllDay, nodeId });
  } catch (error) {
    console.error('Failed to create event:', error);
  }
}
