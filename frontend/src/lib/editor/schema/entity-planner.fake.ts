// A planner for tests that records every call and answers as the real one would, and the
// attributes of an entity node as the tests begin them.
import type { EntityAttrs } from '../format/entity-elements';
import type { EntityHost } from './entity-host';

/** An entity node's attributes: the task "Plan" without a date, unless `fields` say otherwise. */
export const entityAttrs = (fields: Partial<EntityAttrs> = {}): EntityAttrs => ({
  id: 'task_1_abcde',
  entityType: 'task',
  title: 'Plan',
  date: '',
  completed: false,
  priority: 'none',
  originalText: '',
  isForwardShell: false,
  ...fields,
});

export type Call = [string, ...unknown[]];

/** A planner that records every call; `known` holds the items it already has. */
export function recordingHost(known: Record<string, Record<string, unknown>> = {}) {
  const calls: Call[] = [];
  const notices: Call[] = [];
  let next = 0;
  const host: EntityHost = {
    api: {
      createScopedTask: async (task) => {
        calls.push(['createScopedTask', task]);
        const id = (task.id as string) ?? `task_made_${++next}`;
        known[id] = { ...task, id, status: task.status === 'done' ? 'Done' : task.status === 'todo' ? 'To Do' : task.status };
        return known[id];
      },
      updateScopedTask: async (task) => (calls.push(['updateScopedTask', task]), true),
      getTaskById: async (id) => (calls.push(['getTaskById', id]), known[id] ?? null),
      createScopedEvent: async (event) => {
        calls.push(['createScopedEvent', event]);
        const id = (event.id as string) ?? `ev_made_${++next}`;
        return (known[id] = { ...event, id });
      },
      updateScopedEvent: async (event) => (calls.push(['updateScopedEvent', event]), { ...known[event.id as string], ...event }),
      getEventById: async (id) => (calls.push(['getEventById', id]), known[id] ?? null),
      addItemPage: async (...args) => (calls.push(['addItemPage', ...args]), true),
    },
    store: {
      scopedTasks: [],
      scopedEvents: [],
      notifyTaskUpdated: (change) => void notices.push(['task', change]),
      notifyEventUpdated: (change) => void notices.push(['event', change]),
    },
    activePath: () => 'inbox/Plan.md',
    openTaskModal: (id) => void calls.push(['openTaskModal', id]),
    openEventModal: (id) => void calls.push(['openEventModal', id]),
  };
  return { host, calls, notices, known };
}
