// What the editor page's status strip shows: the path as breadcrumbs and the counts of the
// text the editor shows.
import type { Editor } from '@tiptap/core';

/** How long after a change the counts catch up with the editor's text. */
export const TEXT_REFRESH_MS = 350;

export interface Crumb {
  label: string;
  /** the path up to and including this part; null for the "..." of a long path */
  parts: string[] | null;
}

/** The path's parts without ".md"; more than three give the first, "...", and the last two. */
export function breadcrumbs(path: string): Crumb[] {
  const parts = path.replace(/\\/g, '/').split('/').filter(Boolean);
  const crumb = (i: number): Crumb => ({ label: parts[i].replace(/\.md$/i, ''), parts: parts.slice(0, i + 1) });
  if (parts.length <= 3) return parts.map((_, i) => crumb(i));
  return [crumb(0), { label: '...', parts: null }, crumb(parts.length - 2), crumb(parts.length - 1)];
}

/** Words (runs of non-space) and characters of a note's text, its markup left out. */
export function textCounts(text: string): { words: number; chars: number } {
  const plain = text
    .replace(/<[^>]*>/g, ' ')
    .split('\n')
    .map((line) => line.replace(/^\s*[#*>-]+\s*/, ''))
    .join('\n')
    .replace(/[*_`~#]/g, '');
  return { words: plain.match(/\S+/g)?.length ?? 0, chars: plain.length };
}

/**
 * The text the editor shows, one block a line: what a reader counts as words, where the stored
 * Markdown would add table pipes, link addresses and other syntax.
 */
export function plainTextOf(editor: Pick<Editor, 'getText'>): string {
  return editor.getText({ blockSeparator: '\n' });
}
