import { InputRule } from '@tiptap/core';
import { TaskItem, TaskList } from '@tiptap/extension-list';
import { taskItemView } from './task-item-view';

/** At a block start: optional "-", then "[ ]", "[x]" or "[]" and a space. */
const TASK_INPUT = /^\s*(?:-\s*)?\[( |x|X)?\]\s$/;

export const KestryTaskList = TaskList.configure({
  HTMLAttributes: { class: 'kestry-task-list' },
});

export const KestryTaskItem = TaskItem.extend({
  addNodeView() {
    return (props) => taskItemView(props, this.options.HTMLAttributes);
  },

  addInputRules() {
    return [
      new InputRule({
        find: TASK_INPUT,
        // a bullet item typed as "- " and then "[ ] " becomes a task item too
        handler: ({ range, match, chain }) => {
          const checked = (match[1] ?? '').toLowerCase() === 'x';
          chain()
            .deleteRange(range)
            .toggleList('taskList', this.name)
            .updateAttributes(this.name, { checked })
            .run();
        },
      }),
    ];
  },
}).configure({ nested: true, HTMLAttributes: { class: 'kestry-task-item' } });
