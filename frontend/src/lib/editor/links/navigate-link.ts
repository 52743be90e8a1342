// Following a link target from the editor: a heading of this page, a page and maybe one of its
// headings, or a missing page, which is created beside the current one.
import { headingSlug } from '../format/heading-slug';
import { parseWikilinkTarget } from '../extensions/revealer/wikilinks-and-tags';
import { wikilinkPath } from './wikilink-path';

export interface LinkHost {
  /** the note open in this editor, as path components */
  currentPath(): string[] | null;
  /** scrolls to and flashes a heading of this note; false when there is none */
  jumpToHeading(target: { slug: string; text: string }): boolean;
  /** writes this note's pending text now */
  saveNow(): Promise<void> | void;
  resolveNotePath(idOrName: string): string[] | null;
  createFile(path: string): Promise<string>;
  openInNewTab(parts: string[]): void;
  setPendingHeadingScroll(value: string): void;
}

const samePath = (a: string[], b: string[]) => {
  const key = (p: string[]) => p.join('/').replace(/\\/g, '/').replace(/\.md$/i, '').toLowerCase();
  return key(a) === key(b);
};

export async function navigateToLinkTarget(target: string, pageId: string, slug: string, host: LinkHost): Promise<void> {
  if (!target.trim() && !pageId.trim()) return;
  const { page, heading } = parseWikilinkTarget(target);
  const headingKey = slug || (heading ? headingSlug(heading) : '');
  const headingTarget = { slug: headingKey, text: heading ?? '' };
  if (!page && !pageId) {
    if (heading || slug) host.jumpToHeading(headingTarget);
    return;
  }
  const safe = page ? wikilinkPath(page) : null;
  if (page && !safe) {
    console.warn('Rejected unsafe wikilink target:', page);
    return;
  }
  await host.saveNow();
  const found = (pageId ? host.resolveNotePath(pageId) : null) ?? (safe ? host.resolveNotePath(safe.parts.join('/')) : null);
  const current = host.currentPath();
  const jumpAfterOpen = () => {
    if (heading || slug) host.setPendingHeadingScroll(headingKey || heading!);
  };
  if (found) {
    if (current && samePath(found, current)) {
      if (heading || slug) host.jumpToHeading(headingTarget);
      return;
    }
    jumpAfterOpen();
    host.openInNewTab(found);
    return;
  }
  if (!safe) return;
  const name = safe.parts.join('/').replace(/\.md$/i, '').trim();
  const folder = safe.rooted || !current ? '' : current.slice(0, -1).join('/');
  let created: string;
  try {
    created = await host.createFile(folder ? `${folder}/${name}` : name);
  } catch (error) {
    if (!folder) {
      console.error('Failed to create wikilink note:', error);
      return;
    }
    console.warn('Could not create wikilink target in current folder, attempting at root:', error);
    try {
      created = await host.createFile(name);
    } catch (again) {
      console.error('Failed to create wikilink note:', again);
      return;
    }
  }
  jumpAfterOpen();
  host.openInNewTab(created.split('/'));
}
