import { describe, expect, it } from 'vitest';
import { defaultSidebarScope, type SidebarScope } from '$lib/scope/scope-record';
import { buildAssistantContext, excerptOf, parseAtMentions, type ContextSource } from './assistant-context';

const documents = {
  'Notes/Plan.md': { content: '<p>Ship the <b>beta</b></p>' },
  Ideas: { content: 'Loose ideas' },
};

function source(partial: Partial<ContextSource> = {}): ContextSource {
  return {
    sidebarScope: defaultSidebarScope(),
    activePath: ['Notes', 'Plan.md'],
    tabs: [{ path: ['__home__'] }, { path: ['Notes', 'Plan.md'] }, { path: ['Ideas.md'] }, { path: ['Notes', 'Plan'] }],
    documents,
    manualScopePagePaths: () => ['Notes/Plan', 'Notes/Plan.md', '', 'Ideas.md'],
    ...partial,
  };
}

describe('buildAssistantContext', () => {
  it('from a page: the page, each tab once, keys in order', () => {
    const payload = buildAssistantContext(source(), 'hello');
    expect(Object.keys(payload)).toEqual(['scopeMode', 'scopeLabel', 'activePageId', 'openTabIds', 'activePage', 'openTabs']);
    expect(payload.activePage).toEqual({ id: 'Notes/Plan', title: 'Plan', content: '<p>Ship the <b>beta</b></p>' });
    expect(payload.openTabIds).toEqual(['Notes/Plan', 'Ideas']);
    expect(payload.openTabs).toEqual([
      { id: 'Notes/Plan', title: 'Plan', excerpt: 'Ship the beta' },
      { id: 'Ideas', title: 'Ideas', excerpt: 'Loose ideas' },
    ]);
  });

  it('from Home: no active page', () => {
    const payload = buildAssistantContext(source({ activePath: ['__home__'], tabs: [] }), 'hi');
    expect(payload).toEqual({ scopeMode: 'workspace', scopeLabel: 'Workspace', activePageId: null, openTabIds: [], activePage: null });
  });

  it('keeps the last 8 of 12 messages and the mentions', () => {
    const history = Array.from({ length: 12 }, (_, i) => ({ sender: i % 2 ? 'oskel' : 'user', text: `m${i}`, extra: 1 }));
    const payload = buildAssistantContext(source(), 'see @"Notes/Plan.md" and @Ideas', history, 3);
    expect(payload.conversationHistory?.map((h) => h.text)).toEqual(['m4', 'm5', 'm6', 'm7', 'm8', 'm9', 'm10', 'm11']);
    expect(payload.conversationHistory?.[0]).toEqual({ sender: 'user', text: 'm4' });
    expect(payload.inlineMentionOverrides).toEqual(['Notes/Plan', 'Ideas']);
    expect(payload.cursorBlockIndex).toBe(3);
  });

  it('in manual mode: the covered pages normalised, once each', () => {
    const manual: SidebarScope = { ...defaultSidebarScope(), mode: 'manual', label: 'Manual (2 items)' };
    const payload = buildAssistantContext(source({ sidebarScope: manual }), 'x');
    expect(payload.scopeLabel).toBe('Manual (2 items)');
    expect(payload.manualScopePageIds).toEqual(['Notes/Plan', 'Ideas']);
  });
});

describe('at-mentions and excerpts', () => {
  it.each([
    ['@"A B" @\'c\' @[D/E.md] @f.g @"" @A\\ B', ['A B', 'c', 'D/E', 'f.g', 'A']],
    ['no mentions', []],
  ])('%j mentions %j', (prompt, ids) => {
    expect(parseAtMentions(prompt)).toEqual(ids);
  });

  it('cuts a long excerpt at 150 characters', () => {
    const long = 'word '.repeat(40);
    expect(excerptOf(long)).toBe(`${long.trim().slice(0, 150)}...`);
  });
});
