// The trigger menus of a page editor, fed from the workspace: the presets, the tags, the pages
// and headings the link picker offers, and the planner items the "@" search looks through.
import type { Editor } from '@tiptap/core';
import { untrack } from 'svelte';
import { tagNamesInText } from '$lib/tags/tag-records';
import { slashEntries } from '../presets/slash-choice';
import { documentHeadings, entityRootRows, pickerPages, pickerRows, slashRows, tagRows, type MenuRow, type PickerHeading, type PickerPage } from '../menus/menu-rows';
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

/**
 * A value kept while its `inputs` stay the same (compared by identity); the work runs
 * untracked, so the list does not depend on each of the thousands of fields it reads.
 */
function keptFor<T>(make: () => T) {
  let made: { inputs: unknown[]; value: T } | null = null;
  return (inputs: unknown[]): T => {
    const same = made && made.inputs.length === inputs.length && made.inputs.every((v, i) => v === inputs[i]);
    if (!same) made = { inputs, value: untrack(make) };
    return made!.value;
  };
}

/**
 * A value worked out once for each opening of the menu and each set of `inputs`. Each key
 * typed into the menu would otherwise walk the whole note (its text, its headings) again.
 */
function perOpening<T>(make: () => T) {
  const kept = keptFor(make);
  return (menu: TriggerMenu, inputs: unknown[] = []): T => kept([menu.opening, ...inputs]);
}

export function pageMenu(editor: () => Editor | null, sources: MenuSources): TriggerMenu {
  let live: Editor | null = null;
  let anchor: number | null = null;
  const writtenTags = perOpening(() => tagNamesInText(textAround(live!, anchor)));
  const headings = perOpening<PickerHeading[]>(() => documentHeadings(live!.state.doc));
  // Kept across openings: the workspace replaces these lists whole when they change, and the
  // open notes count by their paths alone, so a saved edit does not make "[[" walk every page.
  const pages = keptFor<PickerPage[]>(() => pickerPages(sources.scopeTree(), sources.documents(), sources.tree() as never));
  return new TriggerMenu((kind: MenuKind, query: string, menu): MenuRow[] => {
    live = editor();
    anchor = menu.anchor;
    if (!live || live.isDestroyed) return [];
    switch (kind) {
      case 'slash':
        return slashRows(slashEntries(live.state), query);
      case 'entity':
        return entityRootRows(query);
      case 'tag':
        return tagRows({ tags: sources.tags(), written: writtenTags(menu, [live]), colourOf: sources.tagColour }, query);
      case 'link': {
        const inputs = [sources.scopeTree(), Object.keys(sources.documents()).join('\n'), sources.tree()];
        return pickerRows({ headings: () => headings(menu, [live]), pages: () => pages(inputs) }, query);
      }
    }
  });
}
