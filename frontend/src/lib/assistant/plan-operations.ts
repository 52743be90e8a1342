// What a plan will do, spelled out before the user approves it: a reply can echo workspace text
// (a read page, search hits), so a JSON block in a synced or imported note can surface as a
// plan. The card lists every operation, and only tools this panel knows are ever run.
import type { ProposedPlan } from './plan-parsing';
import { contentOf, entries, opOf, operationsOf, pageOf, tagIdsOf, text, type Params } from './plan-fields';

export const KNOWN_TOOLS = new Set([
  'delegate_to_toval',
  'create_task',
  'update_task',
  'update_tasks_batch',
  'create_event',
  'update_event',
  'update_events_batch',
  'manage_tags',
  'refactor_files_and_folders',
  'create_new_doc_page',
  'update_page_content',
  'update_active_page_content',
  'search_workspace',
  'read_page',
  'query_tasks',
  'query_deadlines',
]);

export const isKnownTool = (tool: string) => KNOWN_TOOLS.has(tool);

const quoted = (value: unknown) => `"${String(value ?? '')}"`;
const chars = (content: string) => `${content.trim().length} characters`;

function changedFields(params: Params, skip: string[] = ['id']): string {
  const keys = Object.keys(params).filter((k) => !skip.includes(k) && params[k] !== undefined);
  return keys.length ? keys.join(', ') : 'no fields';
}

function tagOperation(operation: Params): string {
  const op = opOf(operation);
  const id = text(operation, 'id') ?? '?';
  if (op === 'create') return `Create tag ${quoted(text(operation, 'name'))}`;
  if (op === 'rename' || op === 'recolor' || op === 'update') {
    const changes = [text(operation, 'name') && `name ${quoted(operation.name)}`, text(operation, 'color') && `colour ${operation.color}`]
      .filter(Boolean)
      .join(', ');
    return `Change tag ${id}${changes ? `: ${changes}` : ''}`;
  }
  if (op === 'delete') return text(operation, 'id') ? `Delete tag ${id}` : 'Delete tag (no id: skipped)';
  if (op === 'tag_item') {
    const ids = tagIdsOf(operation);
    return `Set tags of ${text(operation, 'item_type') ?? 'page'} ${text(operation, 'item_id') ?? '?'} to ${ids.length ? ids.join(', ') : 'none'}`;
  }
  return `Unknown tag operation ${quoted(op)}: skipped`;
}

function fileOperation(operation: Params): string {
  const op = opOf(operation);
  const source = text(operation, 'source_path');
  const target = text(operation, 'target_path');
  if (op === 'move' || op === 'rename') {
    return source && target ? `${op === 'move' ? 'Move' : 'Rename'} ${source} → ${target}` : `${op} without both paths: skipped`;
  }
  if (op === 'create_folder') {
    const folder = text(operation, 'target_path', 'folder_path');
    return folder ? `Create folder ${folder}` : 'Create folder without a path: skipped';
  }
  if (op === 'split_page') return target ? `Create page ${target} (${chars(contentOf(operation))})` : 'Split page without a target: skipped';
  return `Unknown file operation ${quoted(op)}: skipped`;
}

function batch(params: Params, kind: 'task' | 'event'): string[] {
  const updates = entries(params.updates);
  if (updates.length === 0) return [`No ${kind} updates`];
  return updates.map((entry) => (text(entry, 'id') ? `Update ${kind} ${entry.id}: ${changedFields(entry)}` : `${kind} update without an id: skipped`));
}

/**
 * One line per thing the plan changes or opens, in the order it would run; `target` is the page a
 * page write lands on.
 */
export function planOperations(plan: ProposedPlan, target: string): string[] {
  const p = plan.params;
  switch (plan.tool) {
    case 'delegate_to_toval': {
      const heading = text(p, 'target_heading_slug', 'targetHeadingSlug');
      return [`Ask Toval: ${quoted(text(p, 'instruction', 'prompt') ?? '')}${heading ? ` at #${heading}` : ''} (mode ${text(p, 'mode') ?? 'page'})`];
    }
    case 'create_task':
      return [`Create task ${quoted(text(p, 'title') ?? 'New Task')}${pageOf(p) ? ` on ${pageOf(p)}` : ''}`];
    case 'update_task':
      return [text(p, 'id') ? `Update task ${p.id}: ${changedFields(p)}` : 'Task update without an id: skipped'];
    case 'update_tasks_batch':
      return batch(p, 'task');
    case 'create_event':
      return [`Create event ${quoted(text(p, 'title') ?? 'New Event')}${text(p, 'date') ? ` on ${p.date}` : ''}`];
    case 'update_event':
      return [text(p, 'id') ? `Update event ${p.id}: ${changedFields(p)}` : 'Event update without an id: skipped'];
    case 'update_events_batch':
      return batch(p, 'event');
    case 'manage_tags':
      return operationsOf(p).map(tagOperation);
    case 'refactor_files_and_folders':
      return operationsOf(p).map(fileOperation);
    case 'create_new_doc_page':
      return [`Create page ${quoted(text(p, 'title') ?? 'New Page')} (${chars(contentOf(p))})`];
    case 'update_page_content':
    case 'update_active_page_content': {
      const mode = text(p, 'mode') ?? 'append';
      const how = mode === 'append' || mode === 'prepend' ? mode : 'replace the page';
      return [`Write to @${target} (${how}, ${chars(contentOf(p))})`];
    }
    case 'search_workspace':
      return [`Search for ${quoted(text(p, 'query') ?? '')}`];
    case 'read_page':
      return [`Open @${text(p, 'page_id', 'target_page', 'title') ?? target}`];
    case 'query_tasks':
    case 'query_deadlines':
      return ['Refresh the page tree'];
    default:
      return [`Unknown action ${quoted(plan.tool)}: it will not be run`];
  }
}

const TITLES: Record<string, string> = {
  create_new_doc_page: 'Create New Document',
  create_task: 'Create Task in Scope',
  query_deadlines: 'Tasks & Schedule',
  query_tasks: 'Tasks & Schedule',
  search_workspace: 'Search Workspace',
  read_page: 'Open & Read Page',
};

export const planTitle = (tool: string) => TITLES[tool] ?? 'Update Page Content';

export function approveLabel(tool: string, target: string): string {
  switch (tool) {
    case 'update_page_content':
    case 'update_active_page_content':
      return `Apply to @${target}`;
    case 'create_new_doc_page':
      return 'Create Page';
    case 'create_task':
      return 'Add Task';
    case 'delegate_to_toval':
      return 'Delegate to Toval';
    case 'create_event':
      return 'Create Event';
    case 'update_task':
    case 'update_tasks_batch':
      return 'Update Task(s)';
    case 'update_event':
    case 'update_events_batch':
      return 'Update Event(s)';
    case 'manage_tags':
      return 'Apply Tag Changes';
    case 'refactor_files_and_folders':
      return 'Refactor Files/Folders';
    default:
      return 'Approve & Execute';
  }
}

/** The page a card names: the plan's, else the first referenced page, else the active one. */
export function planTarget(params: Params, referencedPages: readonly string[] | undefined, activePath: string): string {
  return text(params, 'target_page', 'targetPage') ?? referencedPages?.[0] ?? (activePath || 'Active Page');
}

/** The card's detail lines under its title: label and value. */
export function planDetails(plan: ProposedPlan, target: string): Array<[string, string]> {
  const p = plan.params;
  const lines: Array<[string, string]> = [];
  if (plan.tool === 'search_workspace') lines.push(['Search Query:', quoted(text(p, 'query') ?? '')]);
  else if (plan.tool === 'read_page') lines.push(['Target Page:', `@${text(p, 'page_id') ?? target}`]);
  else if (plan.tool === 'update_page_content' || plan.tool === 'update_active_page_content') {
    lines.push(['Target Page:', `@${target}`], ['Mode:', text(p, 'mode') ?? 'append']);
  } else if (text(p, 'title')) lines.push(['Title:', String(p.title)]);
  const priority = text(p, 'priority');
  if (priority) {
    const due = text(p, 'dueDate', 'due_date');
    lines.push(['Priority:', priority.toUpperCase() + (due ? ` · Due: ${due}` : '')]);
  }
  if (Array.isArray(p.columns)) lines.push(['Columns:', p.columns.map(String).join(' → ')]);
  return lines;
}

/** The green line that replaces an executed card. */
export function successNotice(tool: string, params: Params, referencedPages: readonly string[] | undefined): string {
  const target = text(params, 'target_page', 'targetPage') ?? referencedPages?.[0] ?? text(params, 'title') ?? 'Page';
  switch (tool) {
    case 'update_page_content':
    case 'update_active_page_content':
      return `Content applied to @${target}`;
    case 'create_new_doc_page':
      return `Created document "${target}"`;
    case 'create_task':
      return 'Created task in scope';
    case 'delegate_to_toval':
      return 'Delegated edit to Toval';
    case 'create_event':
      return 'Scheduled event';
    case 'update_task':
    case 'update_tasks_batch':
      return 'Updated task(s)';
    case 'update_event':
    case 'update_events_batch':
      return 'Updated event(s)';
    case 'manage_tags':
      return 'Updated workspace tags';
    case 'refactor_files_and_folders':
      return 'Refactored workspace structure';
    case 'search_workspace':
      return 'Search query dispatched';
    case 'read_page':
      return `Opened @${target}`;
    default:
      return 'Executed successfully';
  }
}
