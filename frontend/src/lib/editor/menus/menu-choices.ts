// What choosing a row of each trigger menu does to the page.
import type { Editor } from '@tiptap/core';
import type { BlockPreset } from '../presets/block-presets';
import type { PresetHost } from '../presets/insert-block-preset';
import { chooseSlashEntry } from '../presets/slash-choice';
import { existingEntity } from './entity-search';
import type { MenuRow, PickerHeading, PickerPage, TagChoice } from './menu-rows';
import type { TriggerMenu } from './trigger-menu.svelte';

export interface ChoiceHost extends PresetHost {
  addTag(tag: { name: string; color: string }): void;
}

/** From the trigger through the typed query (or the cursor, when that is further). */
function typedRange(editor: Editor, menu: TriggerMenu, triggerLength: number): { from: number; to: number } {
  const from = menu.anchor ?? editor.state.selection.from;
  const to = Math.max(editor.state.selection.head, from + triggerLength + menu.query.length);
  return { from, to: Math.min(to, editor.state.doc.content.size) };
}

export function chooseRow(editor: Editor, menu: TriggerMenu, row: MenuRow, host: ChoiceHost): void {
  const kind = menu.kind;
  if (kind === 'slash') {
    const { anchor, query } = menu;
    menu.close();
    chooseSlashEntry(editor, row.value as BlockPreset, anchor, query, host);
  } else if (kind === 'entity') {
    menu.mode = (row.value as { type: string }).type === 'event-inline' ? 'event' : 'task';
    menu.search = '';
    menu.searchIndex = -1;
  } else if (kind === 'tag') {
    const tag = row.value as TagChoice;
    const range = typedRange(editor, menu, 1);
    menu.close();
    if (tag.isNew) host.addTag({ name: tag.name, color: tag.colour });
    editor.chain().focus().insertContentAt(range, `#${tag.name.replace(/^#+/, '').toLowerCase()} `).run();
  } else if (kind === 'link') {
    const value = row.value as { trigger?: boolean; heading?: PickerHeading; page?: PickerPage };
    if (value.trigger) {
      // the heading rows follow "&", which goes into the page like any typed query
      editor.chain().focus().insertContent('&').run();
      menu.query = '&';
      menu.index = 0;
      return;
    }
    const range = typedRange(editor, menu, 2);
    menu.close();
    const link = value.heading ? `[[ & ${value.heading.text} ]]` : `[[ ${value.page!.title} ]]`;
    editor.chain().focus().insertContentAt(range, link).run();
  }
}

/** The task or event search's create row: a titled item is created at once, else a shell opens. */
export function createEntity(editor: Editor, menu: TriggerMenu, title: string): void {
  const entityType = menu.mode === 'event' ? 'event' : 'task';
  const range = typedRange(editor, menu, 1);
  menu.close();
  editor.chain().focus().deleteRange(range).insertInlineEntity({ entityType, title, isEditing: !title }).run();
}

/** An existing item: its pill, linked to this page. */
export function pickEntity(editor: Editor, menu: TriggerMenu, item: Record<string, unknown>): void {
  const type = menu.mode === 'event' ? 'event' : 'task';
  const range = typedRange(editor, menu, 1);
  menu.close();
  editor.chain().focus().deleteRange(range).insertInlineEntity(existingEntity(item, type)).run();
}

/** "@" (or the toolbar's task button) over a selection: its text becomes the task's title. */
export function selectionToEntity(editor: Editor, entityType: 'task' | 'event' = 'task'): void {
  const { from, to, empty } = editor.state.selection;
  const text = empty ? '' : editor.state.doc.textBetween(from, to, ' ').replace(/\s+/g, ' ').trim();
  editor
    .chain()
    .focus()
    .insertInlineEntity(text ? { entityType, title: text, originalText: text, isEditing: true } : { entityType, isEditing: true })
    .run();
}
