// The task and event dialogs mounted against the fake bridge: a dialog opened without an id
// creates its item, an emptied text is stored empty, and a refused save is taken back.
import { describe, expect, it } from 'vitest';
import { mountedOnBody, settle } from './mounted-testing';
import { fakeWorkspace, type Running } from '$lib/workspace/store-fixture';
import TaskDetailsModal from './TaskDetailsModal.svelte';
import EventDetailsModal from './EventDetailsModal.svelte';

let fake: Omit<Running, 'store'>;
const body = mountedOnBody();

function edit(selector: string, value: string) {
  const field = document.querySelector<HTMLInputElement | HTMLTextAreaElement>(selector)!;
  field.value = value;
  field.dispatchEvent(new Event('input', { bubbles: true }));
  field.dispatchEvent(new FocusEvent('blur'));
}

describe('the task dialog', () => {
  it('creates the task it was opened without, then stores an emptied description as empty', async () => {
    fake = fakeWorkspace({
      commands: {
        create_scoped_task: ({ task }) => ({ id: 'task_new', ...(task as object) }),
        update_scoped_task: () => null,
        set_item_tags: () => null,
      },
    });
    body.show(TaskDetailsModal, { open: true, taskId: null, onClose: () => {} });
    await settle();
    edit('input[aria-label="Task title"]', 'Plan the launch');
    await settle();
    edit('textarea[aria-label="Description"]', 'With notes');
    await settle();
    edit('textarea[aria-label="Description"]', '');
    await settle();
    expect(fake.argsOf('create_scoped_task')).toMatchObject([{ task: { title: 'Plan the launch', description: '', priority: 'None' } }]);
    expect(fake.argsOf('update_scoped_task').map((a) => (a.task as Record<string, unknown>).description)).toEqual(['With notes', '']);
    expect(fake.argsOf('update_scoped_task').every((a) => (a.task as Record<string, unknown>).id === 'task_new')).toBe(true);
  });

  it('puts a refused title back and says so', async () => {
    fake = fakeWorkspace({
      commands: {
        get_task_by_id: () => ({ id: 't1', title: 'Old title', status: 'To Do' }),
        get_item_tags: () => [],
        get_item_pages: () => [],
        update_scoped_task: () => {
          throw 'database is locked';
        },
      },
    });
    body.show(TaskDetailsModal, { open: true, taskId: 't1', onClose: () => {} });
    await settle();
    edit('input[aria-label="Task title"]', 'New title');
    await settle();
    expect(document.querySelector<HTMLInputElement>('input[aria-label="Task title"]')!.value).toBe('Old title');
    expect(document.querySelector('[role="alert"]')?.textContent).toContain('could not be saved');
  });
});

describe('the event dialog', () => {
  it('creates the event it was opened without, and stores emptied notes as empty', async () => {
    fake = fakeWorkspace({
      commands: {
        create_scoped_event: ({ event }) => ({ id: 'ev_new', ...(event as object) }),
        update_scoped_event: ({ event }) => event,
      },
    });
    body.show(EventDetailsModal, { open: true, eventId: null, onClose: () => {} });
    await settle();
    edit('input[aria-label="Event title"]', 'Sync');
    await settle();
    edit('textarea[aria-label="Notes"]', 'Agenda');
    await settle();
    edit('textarea[aria-label="Notes"]', '');
    await settle();
    expect(fake.argsOf('create_scoped_event')).toMatchObject([{ event: { title: 'Sync', notes: '', location: '' } }]);
    expect(fake.argsOf('update_scoped_event').map((a) => [(a.event as Record<string, unknown>).id, (a.event as Record<string, unknown>).notes])).toEqual([
      ['ev_new', 'Agenda'],
      ['ev_new', ''],
    ]);
  });
});
