// The headings of a page's text, nested, for the outline widget. Lines inside code fences are
// no headings; Markdown headings and one-line HTML headings are.
import { headingSlug } from '$lib/editor/format/heading-slug';

export interface OutlineHeading {
  level: number;
  text: string;
  slug: string;
  index: number;
  children: OutlineHeading[];
}

const FENCE = /^(```|~~~)/;
const MARKDOWN_HEADING = /^[ \t]*(#{1,6})[ \t]+(.+)$/;
const HTML_HEADING = /<h([1-6])\b[^>]*>([\s\S]*?)<\/h\1\s*>/i;

/** The heading's text without closing "#"s, link targets, emphasis markers and tags. */
export function cleanHeadingText(raw: string): string {
  return raw
    .replace(/[ \t]+#+[ \t]*$/, '')
    .replace(/^#+[ \t]*$/, '')
    .replace(/\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/(\*\*|__|\*|_|`|~)(.+?)\1/g, '$2')
    .replace(/<[^>]*>/g, '')
    .trim();
}

/** The page's headings in document order, flat, each with its level, slug and running index. */
export function outlineHeadings(text: string): Omit<OutlineHeading, 'children'>[] {
  const found: Omit<OutlineHeading, 'children'>[] = [];
  let fenced = false;
  for (const line of text.split(/\r?\n/)) {
    if (FENCE.test(line.trim())) {
      fenced = !fenced;
      continue;
    }
    if (fenced) continue;
    const markdown = MARKDOWN_HEADING.exec(line);
    const html = markdown ? null : HTML_HEADING.exec(line);
    const level = markdown ? markdown[1].length : html ? Number(html[1]) : 0;
    if (!level) continue;
    const clean = cleanHeadingText(markdown ? markdown[2] : html![2]);
    if (!clean) continue;
    found.push({ level, text: clean, slug: headingSlug(clean), index: found.length });
  }
  return found;
}

/** The headings nested: each under the nearest earlier heading of a lower level. */
export function outlineTree(text: string): OutlineHeading[] {
  const roots: OutlineHeading[] = [];
  const open: OutlineHeading[] = [];
  for (const heading of outlineHeadings(text)) {
    const node = { ...heading, children: [] };
    while (open.length && open[open.length - 1].level >= node.level) open.pop();
    (open.length ? open[open.length - 1].children : roots).push(node);
    open.push(node);
  }
  return roots;
}
