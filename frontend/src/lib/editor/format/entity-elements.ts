import { elementHtml, type AttrList } from './own-elements';
import { encodeAttrText } from './uri-text';

export type EntityType = 'task' | 'event';

export interface EntityAttrs {
  id: string;
  entityType: EntityType;
  title: string;
  date: string;
  completed: boolean;
  priority: string;
  originalText: string;
  isForwardShell: boolean;
  description?: string;
}

const flag = (v: boolean) => (v ? 'true' : 'false');

/** The entity as written in Markdown text: an empty span (inline) or div (block). */
export function entityMarkdownHtml(a: EntityAttrs, block: boolean, withOriginalText = true): string {
  const attrs: AttrList = [
    ['data-type', block ? 'kestry-block-entity' : 'kestry-inline-entity'],
    ['data-entity-type', a.entityType],
    ['data-id', a.id],
    ['data-title', encodeAttrText(a.title)],
    ['data-description', block ? encodeAttrText(a.description ?? '') : null],
    ['data-date', a.date],
    ['data-completed', flag(a.completed)],
    ['data-priority', a.priority || 'none'],
    ['data-original-text', withOriginalText ? encodeAttrText(a.originalText) : null],
    ['data-forward-shell', flag(a.isForwardShell)],
  ];
  return elementHtml(block ? 'div' : 'span', attrs);
}

/** The attribute order used when the entity sits inside an HTML-written node. */
export function entityHtmlAttrs(a: EntityAttrs, block: boolean): AttrList {
  const card =
    a.entityType === 'event'
      ? 'kestry-block-entity-card kestry-block-edge-light'
      : 'kestry-block-entity-card kestry-block-edge-light-mistic';
  return [
    ['data-id', a.id],
    ['data-entity-type', a.entityType],
    ['data-title', encodeAttrText(a.title)],
    ['data-description', block ? encodeAttrText(a.description ?? '') : null],
    ['data-date', a.date],
    ['data-completed', flag(a.completed)],
    ['data-priority', a.priority || 'none'],
    ['data-original-text', encodeAttrText(a.originalText)],
    ['data-forward-shell', flag(a.isForwardShell)],
    ['data-type', block ? 'kestry-block-entity' : 'kestry-inline-entity'],
    ['class', block ? card : 'kestry-inline-entity-pill'],
  ];
}
