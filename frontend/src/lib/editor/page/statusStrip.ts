// What the editor page's status strip shows: the path as breadcrumbs and the text's counts.

/** The path's parts without ".md"; more than three give the first, "...", and the last two. */
export function breadcrumbs(path: string): string[] {
  const parts = path
    .replace(/\\/g, '/')
    .split('/')
    .filter(Boolean)
    .map((part) => part.replace(/\.md$/i, ''));
  return parts.length <= 3 ? parts : [parts[0], '...', ...parts.slice(-2)];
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
