// What the omnisearch can find, built from the workspace in a fixed order (which also breaks
// ties): pages and folders of the scope tree, cached pages and their headings, tasks, events,
// tags and the application's commands. Each entity carries the actions its row offers.
import type { WorkspaceTree, WorkspaceTreeEntry } from '$lib/client/types';
import { headingSlug } from '$lib/editor/format/heading-slug';
import { isFolderEntry, withoutMd } from '$lib/tree/tree-rules';
import { isOverdue, relativeDueLabel } from '$lib/stores/dates';
import { isDoneStatus, type Item } from '$lib/planner/planner-filters';
import { pathBreadcrumb } from './search-match';
import type { EntityAction, SearchEntity } from './search-results';

/** What the index reads from the workspace and what its actions do there. */
export interface SearchHost {
  scopeTree(): Item[];
  documents(): Record<string, { content?: string | null } | undefined>;
  tasks(): Item[];
  events(): Item[];
  tags(): { id: string; name: string; color?: string; parentId?: string | null }[];
  tagUsage(name: string): number;
  openPath(parts: string[]): void;
  openInSplit(parts: string[]): void;
  isToolsOpen(): boolean;
  canToggleTools(): boolean;
  toggleTools(): void;
  goCalendar(): void;
  toggleLeftSidebar(): void;
  toggleSplit(): void;
  toggleTheme(): void;
  createNoteQuick(): Promise<unknown>;
  createFolderQuick(): Promise<unknown>;
  isNetworkCut(): boolean;
  setIsNetworkCut(on: boolean): void;
  canOpen(dialog: 'PrintExportModal' | 'ImageLibraryModal' | 'SettingsModal'): boolean;
  openPrint(): void;
  openImages(): void;
  openSettings(): void;
  writeClipboard(text: string): Promise<void>;
  /** a window event for the editor page, sent once the page had time to open */
  later(name: string, detail: Record<string, unknown>): void;
}

/** What the entities' actions ask of the omnisearch itself. */
export interface SearchControl {
  close(): void;
  toggleSelectedTask(): void;
  showTag(name: string): void;
  rebuild(): Promise<void>;
}

/**
 * The workspace tree in the scope tree's shape (ids and titles from the paths), which the index
 * reads until the scope tree has landed: a search opened first thing must not say that pages are
 * missing and offer to create them. Made once per tree.
 */
export function scopeNodesOf(tree: WorkspaceTree): Item[] {
  let nodes = scopeNodesMade.get(tree);
  if (!nodes) scopeNodesMade.set(tree, (nodes = scopeNodesAt(tree, 0, '')));
  return nodes;
}

const scopeNodesMade = new WeakMap<WorkspaceTree, Item[]>();

function scopeNodesAt(entries: readonly WorkspaceTreeEntry[], from: number, prefix: string): Item[] {
  const nodes: Item[] = [];
  for (let i = from; i < entries.length; i += 1) {
    const entry = entries[i];
    const name = isFolderEntry(entry) ? entry[0] : entry;
    if (typeof name !== 'string') continue;
    const id = prefix ? `${prefix}/${name}` : name;
    nodes.push(
      isFolderEntry(entry)
        ? { id, title: name, nodeType: 'folder', children: scopeNodesAt(entry, 1, id) }
        : { id: withoutMd(id), title: withoutMd(name), nodeType: 'page', children: [] },
    );
  }
  return nodes;
}

const str = (value: unknown) => (typeof value === 'string' ? value : '');
const parts = (path: string) => path.split('/').filter(Boolean);
const hasSource = (item: Item) => !!str(item.sourceTitle) && item.sourceTitle !== 'Workspace';
const parentOf = (path: string) => (path.includes('/') ? path.slice(0, path.lastIndexOf('/')) : '');

export function buildIndex(host: SearchHost, ctl: SearchControl, now = new Date()): SearchEntity[] {
  const index: SearchEntity[] = [];
  const seen = new Set<string>();
  const push = (entity: SearchEntity) => {
    seen.add(entity.id);
    index.push(entity);
  };

  const pageActions = (title: string): EntityAction[] => [
    { id: 'split', label: 'Open in Split', icon: 'columns', shortcutHint: 'Ctrl+↵', run: (i) => (host.openInSplit(parts(i.filePath ?? '')), ctl.close()) },
    {
      id: 'copy_link',
      label: 'Copy Link',
      icon: 'link',
      run: () => {
        host.writeClipboard(`[[${title}]]`).catch(() => {});
        ctl.close();
      },
    },
  ];
  const page = (path: string, title: string, kind: 'page' | 'folder', nodeId?: string) =>
    push({
      id: `page_${path}`,
      kind,
      title,
      subtitle: pathBreadcrumb(parentOf(path)),
      filePath: path,
      score: 0,
      nodeId,
      ...(kind === 'page' ? { pageType: 'page' as const } : {}),
      mainAction: { label: 'Open in Editor', icon: 'file-text' },
      actions: pageActions(title),
    });

  const walk = (nodes: Item[], prefix: string) => {
    for (const node of nodes) {
      const title = str(node.title).replace(/\.md$/i, '');
      const path = prefix ? `${prefix}/${title}` : title;
      page(path, title, node.nodeType === 'folder' ? 'folder' : 'page', str(node.id));
      if (Array.isArray(node.children)) walk(node.children as Item[], path);
    }
  };
  walk(host.scopeTree(), '');

  for (const [key, doc] of Object.entries(host.documents())) {
    if (key.startsWith('__')) continue;
    const path = key.replace(/\.md$/i, '');
    if (!seen.has(`page_${path}`)) page(path, path.slice(path.lastIndexOf('/') + 1), 'page');
    for (const line of (doc?.content ?? '').split('\n')) {
      const heading = /^(#{1,6})\s+(.+)$/.exec(line);
      const text = heading?.[2].trim();
      if (!heading || !text) continue;
      const slug = headingSlug(text);
      const id = `heading_${path}_${slug}`;
      if (seen.has(id)) continue;
      push({
        id,
        kind: 'heading',
        title: text,
        subtitle: `H${heading[1].length} in ${pathBreadcrumb(path)}`,
        filePath: path,
        headingSlug: slug,
        score: 0,
        mainAction: { label: 'Open in Editor', icon: 'file-text' },
        actions: [
          {
            id: 'split',
            label: 'Open in Split',
            icon: 'columns',
            shortcutHint: 'Ctrl+↵',
            run: () => {
              host.openInSplit(parts(path));
              host.later('kestry-jump-to-heading', { slug, text });
              ctl.close();
            },
          },
        ],
      });
    }
  }

  const taskKeys = new Set<string>();
  for (const task of host.tasks()) {
    const title = str(task.title).trim();
    const id = str(task.id);
    const node = str(task.nodeId);
    const key = `${title.toLowerCase()}\u0000${node.toLowerCase()}`;
    if (!title || seen.has(id) || (node && taskKeys.has(key))) continue;
    if (node) taskKeys.add(key);
    const completed = isDoneStatus(task.status);
    const due = str(task.dueDate);
    const actions: EntityAction[] = [
      { id: 'toggle_status', label: completed ? 'Mark Todo' : 'Mark Done', icon: 'check', shortcutHint: 'Space', run: () => ctl.toggleSelectedTask() },
    ];
    if (node) {
      actions.push({
        id: 'goto_source',
        label: 'Open in Editor',
        icon: 'file-text',
        run: () => {
          host.openPath(parts(node));
          host.later('kestry-jump-to-block', { id });
          ctl.close();
        },
      });
    }
    push({
      id,
      kind: 'task',
      title: str(task.title),
      // The native side names a task of no page by the workspace: that is a standalone task.
      subtitle: hasSource(task) ? `From ${pathBreadcrumb(node || str(task.sourceTitle))}` : 'Standalone Task',
      filePath: node || undefined,
      score: 0,
      isCompleted: completed,
      priority: (str(task.priority) || 'none').toLowerCase(),
      dateIso: due || undefined,
      relativeDateLabel: due ? relativeDueLabel(due, { isCompleted: completed }, now) : undefined,
      isOverdue: !!due && isOverdue(due, completed, now),
      mainAction: { label: 'View in Tools', icon: 'panel-right' },
      actions,
    });
  }

  const eventKeys = new Set<string>();
  for (const event of host.events()) {
    const title = str(event.title);
    const id = str(event.id);
    const node = str(event.nodeId);
    const start = str(event.startTime);
    const key = `${title.toLowerCase()}\u0000${start}\u0000${node.toLowerCase()}`;
    if (!title || seen.has(id) || eventKeys.has(key)) continue;
    eventKeys.add(key);
    const actions: EntityAction[] = [];
    if (node) actions.push({ id: 'goto_source', label: 'Open in Editor', icon: 'file-text', run: () => (host.openPath(parts(node)), ctl.close()) });
    actions.push({
      id: 'edit_event',
      label: 'Edit event',
      icon: 'pencil',
      run: () => {
        if (!host.isToolsOpen()) host.toggleTools();
        ctl.close();
      },
    });
    push({
      id,
      kind: 'event',
      title,
      subtitle: hasSource(event) ? `In ${pathBreadcrumb(node || str(event.sourceTitle))}` : 'Calendar Event',
      filePath: node || undefined,
      score: 0,
      dateIso: start || undefined,
      relativeDateLabel: start ? relativeDueLabel(start, {}, now) : undefined,
      mainAction: { label: 'Open in Calendar', icon: 'calendar' },
      actions,
    });
  }

  const tags = host.tags();
  for (const tag of tags) {
    const name = str(tag.name).replace(/^#+/, '').trim();
    const id = `tag_${name.toLowerCase()}`;
    if (!name || seen.has(id)) continue;
    const parent = tag.parentId ? tags.find((t) => t.id === tag.parentId) : undefined;
    const uses = host.tagUsage(tag.id);
    const subtitle = parent
      ? `Global Tag • Group: ${parent.name}`
      : uses > 0
        ? `Global Tag • ${uses} ${uses === 1 ? 'reference' : 'references'}`
        : 'Global Tag';
    const show = () => ctl.showTag(name);
    push({
      id,
      kind: 'tag',
      title: `#${name}`,
      subtitle,
      tag: name,
      color: tag.color,
      score: 0,
      mainAction: { label: 'Filter by Tag', icon: 'tag' },
      actions: [
        { id: 'filter_tag', label: 'Filter by Tag', icon: 'tag', run: show },
        { id: 'split', label: 'Open in Split', icon: 'columns', run: show },
      ],
    });
  }

  const command = (id: string, title: string, subtitle: string, label: string, run: () => unknown, enabled = true) =>
    push({
      id,
      kind: 'command',
      title,
      subtitle,
      score: 0,
      mainAction: { label, icon: 'command' },
      actions: [],
      disabled: !enabled,
      run: () => {
        if (!enabled) return;
        void run();
        ctl.close();
      },
    });
  command('cmd_toggle_theme', 'Toggle Light / Dark Mode', 'Switch appearance theme between light and dark', 'Toggle Theme', () => host.toggleTheme());
  command('cmd_clear_cache', 'Clear Cache & Rebuild Index', 'Purge stale caches, sync indexed records, and refresh data', 'Clear Cache', () => ctl.rebuild());
  command('cmd_new_note', 'New Page', 'Create a new untitled page in current workspace', 'Create Page', () => host.createNoteQuick());
  command('cmd_new_folder', 'New Folder', 'Create a new folder in workspace root', 'Create Folder', () => host.createFolderQuick());
  command('cmd_toggle_split', 'Toggle Split Pane', 'Toggle side-by-side split editor layout', 'Toggle Split', () => host.toggleSplit());
  command('cmd_toggle_left_sidebar', 'Toggle Left Navigation Sidebar', 'Show or hide the workspace navigation tree', 'Toggle Sidebar', () => host.toggleLeftSidebar());
  command('cmd_toggle_tools', 'Toggle Tools', 'Show or hide the calendar, task, and assistant tools', 'Toggle Tools', () => host.toggleTools(), host.canToggleTools());
  command('cmd_air_gap', 'Toggle Air-Gap Mode', 'Enforce complete local isolation with zero network connectivity', 'Toggle Air-Gap', () => host.setIsNetworkCut(!host.isNetworkCut()));
  command('cmd_print_export', 'Export / Print Document', 'Open print preview and PDF exporter modal', 'Export / Print', () => host.openPrint(), host.canOpen('PrintExportModal'));
  command('cmd_image_library', 'Open Image Library', 'Manage workspace images and media attachments', 'Image Library', () => host.openImages(), host.canOpen('ImageLibraryModal'));
  command('cmd_settings', 'Open Settings', 'Application configuration and preferences', 'Open Settings', () => host.openSettings(), host.canOpen('SettingsModal'));
  return index;
}
