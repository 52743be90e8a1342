import { wrappingInputRule } from '@tiptap/core';
import { TaskItem, TaskList } from '@tiptap/extension-list';

/** At a block start: optional "-", then "[ ]", "[x]" or "[]" and a space. */
const TASK_INPUT = /^\s*(?:-\s*)?\[( |x|X)?\]\s$/;

export const KestryTaskList = TaskList.configure({
  HTMLAttributes: { class: 'kestry-task-list' },
});

export const KestryTaskItem = TaskItem.extend({
  addInputRules() {
    return [
      wrappingInputRule({
        find: TASK_INPUT,
        type: this.type,
        getAttributes: (match) => ({ checked: (match[1] ?? '').toLowerCase() === 'x' }),
      }),
    ];
  },
}).configure({ nested: true, HTMLAttributes: { class: 'kestry-task-item' } });
