// Running an approved plan. Every call whose failure the command client reports (a planner
// method answering null or false) stops the run with a reason, so the card stays pending with
// an error line instead of claiming success. Unknown tools never run.
import type { ProposedPlan } from './plan-parsing';
import { isKnownTool } from './plan-operations';
import { contentOf, entries, given, opOf, operationsOf, pageOf, tagIdsOf, text, type Params } from './plan-fields';

type Item = Record<string, unknown>;

/** What a plan may touch: the command client's planner and note calls and the store's pages. */
export interface PlanHost {
  createScopedTask(task: Item): Promise<Item | null>;
  updateScopedTask(task: Item): Promise<boolean>;
  createScopedEvent(event: Item): Promise<Item | null>;
  updateScopedEvent(event: Item): Promise<Item | null>;
  createTag(payload: Item): Promise<Item | null>;
  updateTag(payload: Item): Promise<Item | null>;
  deleteTag(id: string): Promise<boolean>;
  setItemTags(itemId: string, itemType: string, tagIds: string[]): Promise<boolean>;
  readNote(path: string): Promise<Item | null>;
  saveNote(path: string, content: string): Promise<unknown>;
  cachedContent(path: string): string | undefined;
  updateDocument(path: string, changes: { content: string }): Promise<void> | void;
  activePath(): string;
  /** Page paths of the mention candidates, for matching a named page. */
  candidatePaths(): { name: string; path: string }[];
  renameFile(oldPath: string, newPath: string): Promise<unknown>;
  createFile(path: string, isFolder: boolean, content?: string): Promise<unknown>;
  getUniqueNewPagePath(title: string): string;
  refreshTree(): Promise<void>;
  loadTagsFromDb(): Promise<void>;
  notifyTaskUpdated(record: Item): void;
  notifyEventUpdated(record: Item): void;
  delegateToToval(request: { instruction: string; targetHeadingSlug?: string; mode: string }): void;
  setSearchQuery(query: string): void;
  openPath(path: string): void;
}

export type PlanOutcome = { ok: true } | { ok: false; error: string };

class PlanFailure extends Error {}

function ensure<T>(value: T | null | false, what: string): T {
  if (value === null || value === false || value === undefined) throw new PlanFailure(`Could not ${what}.`);
  return value;
}

/** A named page: a candidate whose name or path matches (ignoring case, or with ".md"), else the name itself. */
export function resolvePagePath(name: string, host: Pick<PlanHost, 'candidatePaths'>): string {
  const lower = name.toLowerCase();
  const found = host
    .candidatePaths()
    .find((c) => c.name.toLowerCase() === lower || c.path.toLowerCase() === lower || c.path === `${name}.md`);
  return found ? found.path : name;
}

/** The page's text after a write in `mode`: append and prepend keep the old text, anything else replaces it. */
export function writtenContent(oldText: string, newText: string, mode: string): string {
  const before = oldText.trim();
  const added = newText.trim();
  if (mode === 'append') return before ? `${before}\n\n${added}` : added;
  if (mode === 'prepend') return before ? `${added}\n\n${before}` : added;
  return added;
}

const eventFields = (p: Params, withDefaults: boolean): Item => ({
  title: text(p, 'title') ?? (withDefaults ? 'New Event' : undefined),
  notes: text(p, 'notes', 'description'),
  date: text(p, 'date'),
  startTime: text(p, 'start_time', 'startTime') ?? (withDefaults ? '09:00' : undefined),
  endTime: text(p, 'end_time', 'endTime') ?? (withDefaults ? '10:00' : undefined),
  isAllDay: given(p, 'is_all_day', 'isAllDay') ?? (withDefaults ? false : undefined),
});

async function updateTask(p: Params, host: PlanHost) {
  const task = { id: p.id, title: p.title, description: p.description, priority: p.priority, dueDate: given(p, 'due_date', 'dueDate'), status: p.status };
  ensure(await host.updateScopedTask(task), `update task ${String(p.id)}`);
  host.notifyTaskUpdated({ ...p, id: p.id });
}

async function updateEvent(p: Params, host: PlanHost) {
  const event = ensure(await host.updateScopedEvent({ id: p.id, ...eventFields(p, false) }), `update event ${String(p.id)}`);
  host.notifyEventUpdated(event);
}

async function manageTags(p: Params, host: PlanHost) {
  for (const operation of operationsOf(p)) {
    const op = opOf(operation);
    const id = text(operation, 'id');
    if (op === 'create') {
      ensure(await host.createTag({ name: operation.name, color: operation.color, parentId: operation.parent_id }), 'create the tag');
    } else if (op === 'rename' || op === 'recolor' || op === 'update') {
      ensure(await host.updateTag({ id: operation.id, name: operation.name, color: operation.color, parentId: operation.parent_id }), 'change the tag');
    } else if (op === 'delete' && id) {
      ensure(await host.deleteTag(id), `delete tag ${id}`);
    } else if (op === 'tag_item') {
      const item = text(operation, 'item_id') ?? '';
      ensure(await host.setItemTags(item, text(operation, 'item_type') ?? 'page', tagIdsOf(operation)), 'set the tags');
    }
  }
  await host.loadTagsFromDb();
}

async function refactorFiles(p: Params, host: PlanHost) {
  for (const operation of operationsOf(p)) {
    const op = opOf(operation);
    const source = text(operation, 'source_path');
    const target = text(operation, 'target_path');
    if ((op === 'move' || op === 'rename') && source && target) await host.renameFile(source, target);
    else if (op === 'create_folder') {
      const folder = text(operation, 'target_path', 'folder_path');
      if (folder) await host.createFile(folder, true);
    } else if (op === 'split_page' && target) await host.createFile(target, false, contentOf(operation));
  }
  await host.refreshTree();
}

async function writePage(p: Params, referencedPages: readonly string[] | undefined, host: PlanHost) {
  const named = text(p, 'target_page', 'targetPage') ?? referencedPages?.[0] ?? host.activePath();
  const path = resolvePagePath(named, host);
  let current = host.cachedContent(path);
  if (current === undefined) {
    const note = await host.readNote(path).catch(() => null);
    current = typeof note?.content === 'string' ? note.content : '';
  }
  const content = writtenContent(current, contentOf(p), text(p, 'mode') ?? 'append');
  await host.updateDocument(path, { content });
  await host.saveNote(path, content);
  if (path !== host.activePath()) await host.refreshTree();
}

async function run(plan: ProposedPlan, messageText: string, referencedPages: readonly string[] | undefined, host: PlanHost) {
  const p = plan.params;
  const page = pageOf(p);
  switch (plan.tool) {
    case 'delegate_to_toval':
      host.delegateToToval({
        instruction: text(p, 'instruction', 'prompt') ?? messageText,
        targetHeadingSlug: text(p, 'target_heading_slug', 'targetHeadingSlug'),
        mode: text(p, 'mode') ?? 'page',
      });
      return;
    case 'create_task': {
      const task = ensure(
        await host.createScopedTask({
          title: text(p, 'title') ?? 'New Task',
          description: p.description,
          priority: text(p, 'priority') ?? 'medium',
          dueDate: given(p, 'due_date', 'dueDate'),
          status: text(p, 'status') ?? 'To Do',
          nodeId: page,
          pageId: page,
        }),
        'create the task',
      );
      const { id, title, status, dueDate, priority, nodeId, pageId } = task;
      host.notifyTaskUpdated({ id, title, status, dueDate, priority, nodeId, pageId });
      return;
    }
    case 'update_task':
      if (p.id) await updateTask(p, host);
      return;
    case 'update_tasks_batch':
      for (const entry of entries(p.updates)) if (entry.id) await updateTask(entry, host);
      return;
    case 'create_event': {
      const link = text(p, 'page_id', 'node_id');
      const event = ensure(await host.createScopedEvent({ ...eventFields(p, true), nodeId: link, pageId: link }), 'create the event');
      const { id, title, startTime, endTime, isAllDay, nodeId, pageId } = event;
      host.notifyEventUpdated({ id, title, startTime, endTime, isAllDay, nodeId, pageId });
      return;
    }
    case 'update_event':
      if (p.id) await updateEvent(p, host);
      return;
    case 'update_events_batch':
      for (const entry of entries(p.updates)) if (entry.id) await updateEvent(entry, host);
      return;
    case 'manage_tags':
      return manageTags(p, host);
    case 'refactor_files_and_folders':
      return refactorFiles(p, host);
    case 'create_new_doc_page':
      await host.createFile(host.getUniqueNewPagePath(text(p, 'title') ?? 'New Page'), false, contentOf(p));
      return;
    case 'update_page_content':
    case 'update_active_page_content':
      return writePage(p, referencedPages, host);
    case 'search_workspace': {
      const query = text(p, 'query');
      if (query) host.setSearchQuery(query);
      return;
    }
    case 'read_page': {
      const name = text(p, 'page_id', 'target_page', 'title');
      if (name) host.openPath(resolvePagePath(name, host));
      return;
    }
    case 'query_tasks':
    case 'query_deadlines':
      await host.refreshTree();
      return;
  }
}

export async function executePlan(
  plan: ProposedPlan,
  messageText: string,
  referencedPages: readonly string[] | undefined,
  host: PlanHost,
): Promise<PlanOutcome> {
  if (!isKnownTool(plan.tool)) return { ok: false, error: `Unknown action "${plan.tool}" was not run.` };
  try {
    await run(plan, messageText, referencedPages, host);
    return { ok: true };
  } catch (error) {
    return { ok: false, error: error instanceof Error && error.message ? error.message : String(error) };
  }
}
