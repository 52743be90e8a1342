import { Node } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { entityHtmlAttrs, entityMarkdownHtml, type EntityAttrs, type EntityType } from '../format/entity-elements';
import { makeEntityId } from '../format/entity-ids';
import { entityView } from '../nodes/entity-view';
import { entityCommands } from './entity-commands';
import type { KestryMarkdownState } from '../format/serializer-state';
import { decodeAttrText } from '../format/uri-text';

function entityType(value: string | null): EntityType {
  return value === 'event' ? 'event' : 'task';
}

function readEntity(el: HTMLElement, block: boolean): Partial<EntityAttrs> {
  return {
    id: el.getAttribute('data-id') || makeEntityId('task'),
    entityType: entityType(el.getAttribute('data-entity-type')),
    title: decodeAttrText(el.getAttribute('data-title')),
    date: el.getAttribute('data-date') ?? '',
    completed: el.getAttribute('data-completed') === 'true',
    priority: el.getAttribute('data-priority') || 'none',
    originalText: decodeAttrText(el.getAttribute('data-original-text')),
    isForwardShell: el.getAttribute('data-forward-shell') === 'true',
    ...(block ? { description: decodeAttrText(el.getAttribute('data-description')) } : {}),
  };
}

/** Older notes carried inline tasks and events as their own span types, with the title as text. */
function readLegacyInline(el: HTMLElement, type: EntityType): Partial<EntityAttrs> {
  return {
    id: el.getAttribute('data-id') || makeEntityId(type === 'event' ? 'ev' : 'task'),
    entityType: type,
    title: el.getAttribute('data-title') ?? el.textContent ?? '',
    date: el.getAttribute('data-date') ?? '',
    completed: type === 'task' && el.getAttribute('data-completed') === 'true',
  };
}

const attrsOf = (node: PmNode) => node.attrs as unknown as EntityAttrs;

function entityAttributes(block: boolean) {
  const plain = (value: unknown) => ({ default: value, renderHTML: () => ({}), parseHTML: () => undefined });
  return {
    id: plain(null),
    entityType: plain('task'),
    title: plain(''),
    date: plain(''),
    completed: plain(false),
    priority: plain('none'),
    originalText: plain(''),
    isForwardShell: plain(false),
    isEditing: { default: false, renderHTML: () => ({}), parseHTML: () => false },
    ...(block ? { description: plain('') } : {}),
  };
}

function writeInlineEntity(state: KestryMarkdownState, node: PmNode) {
  state.write(entityMarkdownHtml(attrsOf(node), false));
}

function writeBlockEntity(state: KestryMarkdownState, node: PmNode) {
  state.write(entityMarkdownHtml(attrsOf(node), true));
  state.closeBlock(node);
}

export const KestryInlineEntity = Node.create({
  name: 'kestryInlineEntity',
  group: 'inline',
  inline: true,
  atom: true,
  selectable: true,
  draggable: true,

  addAttributes: () => entityAttributes(false),

  parseHTML() {
    return [
      { tag: 'span[data-type="kestry-inline-entity"]', getAttrs: (el) => readEntity(el as HTMLElement, false) },
      { tag: 'span[data-type="kestry-inline-task"]', getAttrs: (el) => readLegacyInline(el as HTMLElement, 'task') },
      { tag: 'span[data-type="kestry-inline-event"]', getAttrs: (el) => readLegacyInline(el as HTMLElement, 'event') },
    ];
  },

  renderHTML({ node }) {
    return ['span', Object.fromEntries(entityHtmlAttrs(attrsOf(node), false))];
  },

  addNodeView() {
    return (props) => entityView(props, false);
  },

  addCommands() {
    return { insertInlineEntity: entityCommands.insertInlineEntity };
  },

  addStorage() {
    return { markdown: { serialize: writeInlineEntity } };
  },
});

export const KestryBlockEntity = Node.create({
  name: 'kestryBlockEntity',
  group: 'block',
  atom: true,
  selectable: true,
  draggable: true,

  addAttributes: () => entityAttributes(true),

  parseHTML() {
    return [{ tag: 'div[data-type="kestry-block-entity"]', getAttrs: (el) => readEntity(el as HTMLElement, true) }];
  },

  renderHTML({ node }) {
    return ['div', Object.fromEntries(entityHtmlAttrs(attrsOf(node), true))];
  },

  addNodeView() {
    return (props) => entityView(props, true);
  },

  addCommands() {
    return { insertBlockEntity: entityCommands.insertBlockEntity };
  },

  addStorage() {
    return { markdown: { serialize: writeBlockEntity } };
  },
});
