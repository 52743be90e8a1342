// The trigger menus of a page editor, fed from the workspace: the presets, the tags, the pages
// and headings the link picker offers, and the planner items the "@" search looks through.
import type { Editor } from '@tiptap/core';
import { tagNamesInText } from '$lib/tags/tag-records';
import { slashEntries } from '../presets/slash-choice';
import { documentHeadings, entityRootRows, pickerPages, pickerRows, slashRows, tagRows, type MenuRow } from '../menus/menu-rows';
import type { MenuKind } from '../menus/menu-keys';
import { TriggerMenu } from '../menus/trigger-menu.svelte';

export interface MenuSources {
  tags(): { id: string; name: string; color?: string | null; parentId?: string | null }[];
  tagColour(name: string): string;
  scopeTree(): Record<string, unknown>[];
  documents(): Record<string, unknown>;
  tree(): readonly (string | [string, ...unknown[]])[];
}

/** The page's text without the tag being typed, which is not yet a tag of the page. */
function textAround(editor: Editor, anchor: number | null): string {
  const { doc, selection } = editor.state;
  const end = doc.content.size;
  if (anchor === null) return doc.textBetween(0, end, '\n', ' ');
  return `${doc.textBetween(0, anchor, '\n', ' ')} ${doc.textBetween(Math.min(selection.head, end), end, '\n', ' ')}`;
}

export function pageMenu(editor: () => Editor | null, sources: MenuSources): TriggerMenu {
  return new TriggerMenu((kind: MenuKind, query: string, menu): MenuRow[] => {
    const live = editor();
    if (!live || live.isDestroyed) return [];
    switch (kind) {
      case 'slash':
        return slashRows(slashEntries(live.state), query);
      case 'entity':
        return entityRootRows(query);
      case 'tag':
        return tagRows({ tags: sources.tags(), written: tagNamesInText(textAround(live, menu.anchor)), colourOf: sources.tagColour }, query);
      case 'link':
        return pickerRows(
          {
            headings: () => documentHeadings(live.state.doc),
            pages: () => pickerPages(sources.scopeTree(), sources.documents(), sources.tree() as never),
          },
          query,
        );
    }
  });
}
