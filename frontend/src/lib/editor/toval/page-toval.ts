// What a page editor hands its Toval writer: the page's fields for the request, the range
// writer, and the prompt's anchor on screen.
import type { Editor } from '@tiptap/core';
import { markdownStorage } from '../format/note-markdown';
import { normalizePagePath } from '$lib/scope/manual-scope';
import type { Anchor } from './prompt-place';
import type { RangeMarkdown, TovalTarget } from './toval-target';
import { PINNED_VIEWS } from '$lib/panes/tab-paths';

const VIEWS: ReadonlySet<string> = new Set(PINNED_VIEWS);

/** The request's page id and open tabs: "/" paths without ".md" or outer slashes, views left out. */
export function pageIds(path: string | null, title: string, tabs: ReadonlyArray<{ path: readonly string[] }>) {
  const openTabIds: string[] = [];
  for (const tab of tabs) {
    const joined = tab.path.join('/');
    const id = normalizePagePath(joined);
    if (!id || VIEWS.has(joined) || openTabIds.includes(id)) continue;
    openTabIds.push(id);
  }
  return { activePageId: normalizePagePath(path) || title, openTabIds };
}

export function rangeMarkdown(editor: Editor): RangeMarkdown {
  return (from, to) => {
    try {
      return markdownStorage(editor).serializer.serialize(editor.state.doc.slice(from, to).content).trim() || null;
    } catch {
      return null;
    }
  };
}

/** The target's top and bottom on screen and its start's left edge; 32 px into the editor when it cannot be measured. */
export function targetAnchor(editor: Editor, target: TovalTarget, area: HTMLElement | null): Anchor {
  try {
    const start = editor.view.coordsAtPos(target.from, 1);
    const end = editor.view.coordsAtPos(target.to, -1);
    return { left: start.left, top: start.top, bottom: Math.max(end.bottom, start.bottom) };
  } catch (error) {
    console.error('Could not determine cursor coords for Toval:', error);
    const rect = area?.getBoundingClientRect();
    const left = (rect?.left ?? 0) + 32;
    const top = (rect?.top ?? 0) + 32;
    return { left, top, bottom: top };
  }
}
