import { Editor } from '@tiptap/core';
import { afterEach, describe, expect, test } from 'vitest';
import { NOTE_PARSE_OPTIONS, noteTextOf } from '../format/note-markdown';
import type { EntityAttrs } from '../format/entity-elements';
import { noteEditorExtensions } from '../extensions/editor-extensions';
import type { EntityHost } from './entity-host';
import { entityAttrs, recordingHost, type Call } from './entity-planner.fake';
import { materializeEntityShells, syncEntity } from './entity-planner';

const task = (fields: Partial<EntityAttrs> = {}) => entityAttrs({ title: 'Write report', ...fields });

const editors: Editor[] = [];
afterEach(() => {
  for (const e of editors.splice(0)) e.destroy();
});

function editorOn(text: string, host: EntityHost): Editor {
  const editor = new Editor({ extensions: noteEditorExtensions({ planner: host }), parseOptions: NOTE_PARSE_OPTIONS });
  editor.commands.setNoteText(text, { emitUpdate: false });
  editors.push(editor);
  return editor;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('a committed entity', () => {
  const inProgress = { 'task_1_abcde': { id: 'task_1_abcde', title: 'Write report', status: 'In Progress', description: 'Long' } };

  test.each<[string, Partial<EntityAttrs>, Partial<EntityAttrs>, Call[]]>([
    [
      'new: created under its id, with no follow-up that clears the date',
      { title: '' },
      {},
      [
        ['getTaskById', 'task_1_abcde'],
        ['createScopedTask', { id: 'task_1_abcde', title: 'Write report', status: 'todo', nodeId: 'inbox/Plan.md' }],
      ],
    ],
    ['known, title changed: the title alone', {}, { title: 'Write the report' }, [['getTaskById', 'task_1_abcde'], ['updateScopedTask', { id: 'task_1_abcde', title: 'Write the report' }]]],
    ['known, date emptied: a cleared due date', { date: '2026-03-01' }, { date: '' }, [['getTaskById', 'task_1_abcde'], ['updateScopedTask', { id: 'task_1_abcde', dueDate: null }]]],
    ['known, completion changed: the stored word', {}, { completed: true }, [['getTaskById', 'task_1_abcde'], ['updateScopedTask', { id: 'task_1_abcde', status: 'Done' }]]],
    ['known, nothing changed: no update', {}, {}, [['getTaskById', 'task_1_abcde']]],
  ])('%s', async (name, before, after, expected) => {
    const { host, calls } = recordingHost(name.startsWith('new') ? {} : { ...inProgress });
    await syncEntity(host, task(before), task(after));
    expect(calls).toEqual(expected);
  });

  test('a change announces the stored status word, not the word sent on creation', async () => {
    const { host, notices } = recordingHost();
    await syncEntity(host, task({ title: '' }), task());
    expect(notices).toEqual([['task', expect.objectContaining({ id: 'task_1_abcde', status: 'To Do', completed: false })]]);
  });

  test('a shell is created without an id and its node adopts the planner id', async () => {
    const { host, calls } = recordingHost();
    const editor = editorOn('::task[Draft report]', host);
    const shell = editor.state.doc.firstChild!.firstChild!.attrs as EntityAttrs;
    expect(shell.id.startsWith('draft_')).toBe(true);
    expect(await materializeEntityShells(editor, 'inbox/Plan.md', host)).toBe(1);
    expect(await materializeEntityShells(editor, 'inbox/Plan.md', host)).toBe(0);
    expect(calls.filter(([name]) => name === 'createScopedTask')).toEqual([
      ['createScopedTask', { title: 'Draft report', status: 'To Do', nodeId: 'inbox/Plan.md', pageId: 'inbox/Plan.md' }],
    ]);
    expect(noteTextOf(editor)).toContain('data-id="task_made_1"');
    expect(noteTextOf(editor)).toContain('data-forward-shell="false"');
  });

  test('a committed shell is created once, also when materialised after', async () => {
    const { host, calls } = recordingHost();
    const editor = editorOn('::task[Draft report]', host);
    const shell = editor.state.doc.firstChild!.firstChild!.attrs as EntityAttrs;
    const adopted = await syncEntity(host, shell, { ...shell, title: 'Draft report v2' });
    expect(adopted).toEqual({ adoptedId: 'task_made_1' });
    const { adoptEntityId } = await import('./entity-planner');
    adoptEntityId(editor, shell.id, adopted!.adoptedId);
    expect(await materializeEntityShells(editor, 'inbox/Plan.md', host)).toBe(0);
    expect(calls.filter(([name]) => name.startsWith('create')).length).toBe(1);
    expect(calls[0]).toEqual(['createScopedTask', { title: 'Draft report v2', status: 'todo', nodeId: 'inbox/Plan.md' }]);
  });

  test('a materialised event ends an hour after it starts', async () => {
    const { host, calls } = recordingHost();
    const editor = editorOn('::event[Review]{date="2026-03-02" start="14:30"}', host);
    await materializeEntityShells(editor, 'inbox/Plan.md', host);
    expect(calls).toEqual([
      [
        'createScopedEvent',
        { title: 'Review', date: '2026-03-02', startTime: '14:30', endTime: '15:30', isAllDay: false, nodeId: 'inbox/Plan.md', pageId: 'inbox/Plan.md' },
      ],
    ]);
  });
});

describe('entity commands', () => {
  test.each([
    ['an existing task is linked to the page, not created', { id: 'task_9_zzzzz', title: 'Old' }, [
      ['addItemPage', 'task_9_zzzzz', 'task', 'inbox/Plan.md'],
      ['updateScopedTask', { id: 'task_9_zzzzz', addPageId: 'inbox/Plan.md' }],
    ]],
    ['an untitled new task calls nothing', {}, []],
  ])('%s', async (_name, options, expected) => {
    const { host, calls } = recordingHost();
    const editor = editorOn('', host);
    editor.commands.insertInlineEntity({ ...options, isEditing: false });
    await settle();
    expect(calls).toEqual(expected);
  });

  test('the toggle sends the stored word and announces it', async () => {
    const { host, calls, notices } = recordingHost();
    const editor = editorOn('', host);
    editor.commands.insertInlineEntity({ id: 'task_9_zzzzz', title: 'Old', isEditing: false });
    await settle();
    calls.length = 0;
    notices.length = 0;
    editor.view.dom.querySelector<HTMLButtonElement>('.kestry-entity-check')!.click();
    await settle();
    expect(calls).toEqual([['updateScopedTask', { id: 'task_9_zzzzz', status: 'Done' }]]);
    expect(notices).toEqual([['task', { id: 'task_9_zzzzz', status: 'Done', completed: true }]]);
    expect(editor.view.dom.querySelector('.kestry-entity-check')!.getAttribute('aria-label')).toBe('Mark incomplete');
  });
});

test('Space on a selected pill opens its details, and a text selection marks the pills inside it', async () => {
  const { host, calls } = recordingHost();
  const editor = editorOn('', host);
  editor.commands.insertInlineEntity({ id: 'task_9_zzzzz', title: 'Old', isEditing: false });
  await settle();
  calls.length = 0;
  editor.commands.setNodeSelection(1);
  const space = new KeyboardEvent('keydown', { key: ' ', code: 'Space' });
  editor.view.someProp('handleKeyDown', (f) => f(editor.view, space));
  expect(calls).toEqual([['openTaskModal', 'task_9_zzzzz']]);
  editor.commands.selectAll();
  expect(editor.view.dom.querySelector('.kestry-inline-entity')!.getAttribute('data-in-range-selection')).toBe('true');
});

describe('entity cancel', () => {
  test.each([
    ['an empty pill is removed', '', false, 'before  after'],
    ['a pill that replaced a selection gives its text back', 'picked', false, 'before picked after'],
    ['an empty card leaves its empty paragraph', '', true, ''],
    ['a card with its original text becomes that paragraph', 'picked', true, 'picked'],
  ])('%s', async (_name, originalText, block, expected) => {
    const { host } = recordingHost();
    const editor = editorOn(block ? '' : 'before  after', host);
    editor.commands.setTextSelection(block ? 1 : 8);
    if (block) editor.commands.insertBlockEntity({ originalText });
    else editor.commands.insertInlineEntity({ originalText });
    const cancelButton = editor.view.dom.querySelector<HTMLButtonElement>('.kestry-entity-cancel')!;
    cancelButton.click();
    expect(editor.state.doc.textContent).toBe(expected);
    expect(editor.state.doc.childCount).toBe(block && originalText ? 2 : 1);
  });
});
