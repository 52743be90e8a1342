// The context record sent with every Oskel prompt: the scope, the open page and tabs, the last
// turns of the conversation and the prompt's @-mentions. It reads what it is given and calls
// nothing.
import { normalizePagePath } from '$lib/scope/manual-scope';
import type { SidebarScope } from '$lib/scope/scope-record';
import { PINNED_VIEWS } from '$lib/panes/tab-paths';
import { lastSegment as lastPart } from '$lib/tree/tree-rules';

export interface HistoryEntry {
  sender: string;
  text: string;
}

export interface ContextSource {
  sidebarScope: SidebarScope | null | undefined;
  /** The active pane's path as parts. */
  activePath: readonly string[];
  tabs: ReadonlyArray<{ path: readonly string[] }>;
  documents: Readonly<Record<string, { content?: string | null } | undefined>>;
  /** The manual scope's page paths (asked only in manual mode). */
  manualScopePagePaths: () => string[];
}

export interface ContextPayload {
  scopeMode: string;
  scopeLabel: string;
  activePageId: string | null;
  openTabIds: string[];
  manualScopePageIds?: string[];
  cursorBlockIndex?: number;
  activePage?: { id: string; title: string; content: string } | null;
  openTabs?: Array<{ id: string; title: string; excerpt: string }>;
  conversationHistory?: HistoryEntry[];
  inlineMentionOverrides?: string[];
}

const VIEWS: ReadonlySet<string> = new Set(PINNED_VIEWS);
const HISTORY_KEPT = 8;
const EXCERPT_CHARS = 150;

const QUOTED_OR_BARE = /@(?:"([^"]*)"|'([^']*)'|\[([^\]]*)\]|([a-zA-Z0-9_\-./]+))/g;

/** Every @-mention of a prompt (quoted, bracketed or bare), normalised, each once. */
export function parseAtMentions(prompt: string): string[] {
  const found: string[] = [];
  for (const match of prompt.matchAll(QUOTED_OR_BARE)) {
    const capture = (match[1] ?? match[2] ?? match[3] ?? match[4] ?? '').trim();
    const id = capture ? normalizePagePath(capture) : '';
    if (id && !found.includes(id)) found.push(id);
  }
  return found;
}


function cached(documents: ContextSource['documents'], path: string, id: string): string {
  return documents[path]?.content ?? documents[id]?.content ?? documents[`${id}.md`]?.content ?? '';
}

export function excerptOf(content: string): string {
  const plain = content.replace(/<[^>]*>/g, ' ').replace(/\s+/g, ' ').trim();
  return plain.length > EXCERPT_CHARS ? `${plain.slice(0, EXCERPT_CHARS)}...` : plain;
}

export function buildAssistantContext(
  source: ContextSource,
  prompt: string,
  history: readonly HistoryEntry[] = [],
  cursorBlockIndex?: number,
): ContextPayload {
  const scope = source.sidebarScope;
  const scopeMode = scope?.mode || 'workspace';
  const mentions = parseAtMentions(prompt);

  const active = source.activePath.join('/');
  let activePage: NonNullable<ContextPayload['activePage']> | null = null;
  if (active && !VIEWS.has(active)) {
    const id = normalizePagePath(active);
    if (id) activePage = { id, title: lastPart(id) || 'Active Document', content: cached(source.documents, active, id) };
  }

  const openTabIds: string[] = [];
  const openTabs: NonNullable<ContextPayload['openTabs']> = [];
  for (const tab of source.tabs) {
    const path = tab.path.join('/');
    if (!path || VIEWS.has(path)) continue;
    const id = normalizePagePath(path);
    if (!id || openTabIds.includes(id)) continue;
    openTabIds.push(id);
    openTabs.push({ id, title: lastPart(id), excerpt: excerptOf(cached(source.documents, path, id)) });
  }

  const payload: ContextPayload = {
    scopeMode,
    scopeLabel: scope?.label || 'Workspace',
    activePageId: activePage?.id ?? null,
    openTabIds,
  };
  if (scopeMode === 'manual') {
    payload.manualScopePageIds = [...new Set(source.manualScopePagePaths().map(normalizePagePath).filter(Boolean))];
  }
  if (cursorBlockIndex !== undefined) payload.cursorBlockIndex = cursorBlockIndex;
  payload.activePage = activePage;
  if (openTabs.length) payload.openTabs = openTabs;
  if (history.length) payload.conversationHistory = history.slice(-HISTORY_KEPT).map(({ sender, text }) => ({ sender, text }));
  if (mentions.length) payload.inlineMentionOverrides = mentions;
  return payload;
}
