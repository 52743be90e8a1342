import { rewriteOutsideCode } from './code-regions';
import { makeDraftEntityId } from './entity-ids';
import { entityMarkdownHtml, type EntityAttrs } from './entity-elements';

type ShortcodeAttrs = Record<string, string>;

const ATTR = /([\w-]+)\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s,}]+))/g;

function parseAttrs(list: string | undefined): ShortcodeAttrs {
  const out: ShortcodeAttrs = {};
  if (!list) return out;
  for (const m of list.matchAll(ATTR)) out[m[1].toLowerCase()] = (m[2] ?? m[3] ?? m[4] ?? '').trim();
  return out;
}

function taskAttrs(title: string | undefined, attrs: ShortcodeAttrs, description: string): EntityAttrs {
  return {
    id: makeDraftEntityId('task'),
    entityType: 'task',
    title: title?.trim() || 'Untitled Task',
    description,
    date: attrs.due ?? attrs.date ?? attrs.duedate ?? '',
    completed: attrs.completed === 'true' || (attrs.status ?? '').toLowerCase() === 'done',
    priority: attrs.priority || 'none',
    originalText: '',
    isForwardShell: true,
  };
}

function eventAttrs(title: string | undefined, attrs: ShortcodeAttrs, description: string): EntityAttrs {
  const date = attrs.date ?? '';
  const start = attrs.start ?? attrs.starttime ?? '';
  return {
    id: makeDraftEntityId('ev'),
    entityType: 'event',
    title: title?.trim() || 'Upcoming Event',
    description,
    date: date && start ? `${date}T${start}` : date || start,
    completed: false,
    priority: 'none',
    originalText: '',
    isForwardShell: true,
  };
}

const TITLE = String.raw`(?:\[([^\]\n]*)\])`;
const ATTRS = String.raw`(?:\{([^}\n]*)\})`;
const cardWithBody = (kind: string) =>
  new RegExp(String.raw`^:::${kind}${TITLE}?${ATTRS}?[ \t]*\n([\s\S]*?)\n:::[ \t]*$`, 'gm');
const cardWithTitle = (kind: string) => new RegExp(String.raw`^:::${kind}${TITLE}${ATTRS}?[ \t]*$`, 'gm');
const inline = (kind: string) => new RegExp(String.raw`::${kind}${TITLE}${ATTRS}?`, 'g');
const CALLOUT = /^([ \t]*(?:>[ \t]*)+)\[!(note|tip|important|warning|caution)\][ \t]*$/gim;

/**
 * Turns the assistant's shortcodes (task and event cards, inline tasks and events) into entity
 * shells and quote callouts into a bold label. Code is left as written.
 */
export function expandEntityShortcodes(text: string): string {
  if (!text.includes('::') && !text.includes('[!')) return text;
  return rewriteOutsideCode(text, (masked, unmask) => {
    const u = (s: string | undefined) => (s === undefined ? undefined : unmask(s));
    const block = (a: EntityAttrs) => entityMarkdownHtml(a, true, false) + '\n';
    return masked
      .replace(cardWithBody('task-card'), (_m, title, list, body) => {
        const attrs = parseAttrs(u(list));
        return block(taskAttrs(u(title), attrs, u(body)!.trim() || attrs.description || ''));
      })
      .replace(cardWithTitle('task-card'), (_m, title, list) => {
        const attrs = parseAttrs(u(list));
        return block(taskAttrs(u(title), attrs, attrs.description ?? ''));
      })
      .replace(cardWithBody('event-card'), (_m, title, list, body) => {
        const attrs = parseAttrs(u(list));
        return block(eventAttrs(u(title), attrs, u(body)!.trim() || attrs.description || attrs.notes || ''));
      })
      .replace(cardWithTitle('event-card'), (_m, title, list) => {
        const attrs = parseAttrs(u(list));
        return block(eventAttrs(u(title), attrs, attrs.description ?? attrs.notes ?? ''));
      })
      .replace(inline('task'), (_m, title, list) =>
        entityMarkdownHtml(taskAttrs(u(title), parseAttrs(u(list)), ''), false, false),
      )
      .replace(inline('event'), (_m, title, list) =>
        entityMarkdownHtml(eventAttrs(u(title), parseAttrs(u(list)), ''), false, false),
      )
      .replace(CALLOUT, (_m, prefix: string, word: string) => {
        const label = word[0].toUpperCase() + word.slice(1).toLowerCase();
        return `${prefix}**${label}:**`;
      });
  });
}
