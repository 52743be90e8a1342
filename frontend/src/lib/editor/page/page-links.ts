// What a click on a link in a page editor does in the workspace: wikilinks open (or create) notes
// in new tabs, outside addresses go to the system's opener, tags filter or search.
import { kestryAPI } from '$lib/client/kestry-api';
import { omnisearch } from '$lib/shell/omnisearch.svelte';
import { workspace } from '$lib/workspace';
import type { LinkClickHost } from '../links/link-clicks';
import { navigateToLinkTarget, type LinkHost } from '../links/navigate-link';

export function pageLinks(host: Pick<LinkHost, 'currentPath' | 'jumpToHeading' | 'saveNow'>): LinkClickHost {
  const links: LinkHost = {
    ...host,
    resolveNotePath: (id) => workspace.pages.resolveNotePath(id),
    createFile: (path) => workspace.pages.createFile(path, false, undefined, false, false),
    openInNewTab: (parts) => workspace.panes.openPath(parts, true, { newTab: true }),
    setPendingHeadingScroll: (value) => (workspace.notes.pendingHeadingScroll = value),
  };
  return {
    follow: (target, pageId, slug) => void navigateToLinkTarget(target, pageId, slug, links),
    // A failed opener opens nothing: a page of the web beside the command bridge is no fallback.
    openExternal: (url) => void kestryAPI.openUrl(url).catch((error) => console.warn('Failed to open link:', error)),
    clickTag: (name) => {
      const tag = workspace.tags.findTag(name);
      if (tag) workspace.tags.toggleTagFilter(tag.id);
      else omnisearch.open({ query: `#${name}`, lens: 'taxonomy' });
    },
  };
}
