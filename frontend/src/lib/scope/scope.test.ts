import { describe, expect, it } from 'vitest';
import { quietStoreTests, runningStore } from '$lib/workspace/store-fixture';
import { AssistantScope } from './scope.svelte';

quietStoreTests();

describe('assistant scope', () => {
  it('follows navigation in "follow me" mode', async () => {
    const { store } = await runningStore({ pages: { 'Projects/Alpha': '' } });
    store.scope.setScopeMode('follow_me');
    store.panes.openPath(['Projects', 'Alpha']);
    expect(store.scope.sidebarScope).toMatchObject({ type: 'page', nodeId: 'Projects/Alpha', label: 'Alpha', isPinned: false });
    store.panes.goHome();
    expect(store.scope.sidebarScope).toMatchObject({ type: 'workspace', nodeId: null, label: 'Workspace' });
  });

  it('brings an older scope record into today’s form', () => {
    localStorage.setItem('kestry_sidebar_scope', JSON.stringify({ nodeId: 'Notes/A', type: 'page', isPinned: false }));
    expect(new AssistantScope(() => null).sidebarScope).toEqual({
      mode: 'follow_me',
      type: 'page',
      nodeId: 'Notes/A',
      label: 'Workspace',
      isPinned: false,
      manualSelections: { pageIds: ['Notes/A'], folderIds: [], tagIds: [] },
    });
  });
});
