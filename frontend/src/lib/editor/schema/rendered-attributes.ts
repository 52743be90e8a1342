import { getExtensionField, mergeAttributes, type Editor, type ExtensionAttribute } from '@tiptap/core';
import type { Mark, Node as PmNode } from '@tiptap/pm/model';
import type { NodeViewConstructor } from '@tiptap/pm/view';

type Rendered = Record<string, unknown>;

/**
 * `mergeAttributes(out, { [key]: value })` done on `out` itself: the framework copies the
 * whole object for every attribute it adds, which on a large note is most of the garbage of
 * drawing it. Class and style lists are joined by the framework's own rule.
 */
function mergeInto(out: Rendered, key: string, value: unknown): void {
  if (key === '__proto__') {
    Object.defineProperty(out, key, { configurable: true, enumerable: true, value, writable: true });
    return;
  }
  const exists = out[key];
  if (exists && (key === 'class' || key === 'style')) out[key] = mergeAttributes({ [key]: exists }, { [key]: value })[key];
  else out[key] = value;
}

/** The framework's rendered attributes of a node or mark, from its type's rendered attributes. */
export function renderedAttributes(item: PmNode | Mark, attributes: readonly ExtensionAttribute[]): Rendered {
  const out: Rendered = {};
  for (const { name, attribute } of attributes) {
    if (!attribute.renderHTML) {
      mergeInto(out, name, item.attrs[name]);
      continue;
    }
    const part = (attribute.renderHTML(item.attrs) || {}) as Rendered;
    for (const key of Object.keys(part)) mergeInto(out, key, part[key]);
  }
  return out;
}

/**
 * The attributes the type renders, out of the editor's (which its extension manager makes
 * afresh on each ask, so they are asked for once).
 */
function renderedOf(all: readonly ExtensionAttribute[], name: string): ExtensionAttribute[] {
  return all.filter((a) => a.type === name && a.attribute.rendered);
}

type RenderHTML = (props: { node?: PmNode; mark?: Mark; HTMLAttributes: Rendered }) => unknown;

/**
 * The types whose drawing follows from their attributes alone: their `renderHTML` reads the
 * rendered attributes and the extension's options, nothing of the node itself (a heading, whose
 * anchor comes from its text, is not one of them).
 */
const DRAWN_FROM_ATTRIBUTES = new Set([
  'paragraph',
  'blockquote',
  'bulletList',
  'orderedList',
  'listItem',
  'taskList',
  'hardBreak',
  'horizontalRule',
  'tableRow',
  'tableCell',
  'tableHeader',
  'bold',
  'italic',
  'strike',
  'code',
  'underline',
  'link',
]);

/** Whether a drawing is made of tags, attributes and holes alone, so that it can be drawn again. */
function isReusable(drawing: unknown): boolean {
  if (!Array.isArray(drawing)) return false;
  return drawing.every((part) => !(part && typeof part === 'object' && 'nodeType' in part) && (!Array.isArray(part) || isReusable(part)));
}

/**
 * One drawing for every node or mark sharing a set of attributes: most of a note's paragraphs,
 * list items, cells and marks share their type's defaults, and making the same drawing for each
 * was a large part of showing a note.
 */
function sharedPerAttributes<T extends PmNode | Mark>(draw: (item: T) => unknown): (item: T) => unknown {
  const drawn = new WeakMap<object, unknown>();
  return (item) => {
    let drawing = drawn.get(item.attrs);
    if (drawing === undefined) {
      drawing = draw(item);
      if (isReusable(drawing)) drawn.set(item.attrs, drawing);
    }
    return drawing;
  };
}

/**
 * Gives every node and mark type of the editor's schema the framework's drawing (its
 * extension's `renderHTML` with the same `this`), with the attributes gathered as above, made
 * once per set of attributes where it follows from them alone.
 */
export function useLeanRendering(editor: Editor): void {
  const all = editor.extensionManager.attributes;
  for (const extension of editor.extensionManager.extensions) {
    if (extension.type !== 'node' && extension.type !== 'mark') continue;
    const type = extension.type === 'node' ? editor.schema.nodes[extension.name] : editor.schema.marks[extension.name];
    if (!type?.spec.toDOM) continue;
    const context = { name: extension.name, options: extension.options, storage: extension.storage, editor };
    const render = getExtensionField<RenderHTML>(extension, 'renderHTML', context);
    if (typeof render !== 'function') continue;
    const attributes = renderedOf(all, extension.name);
    const draw =
      extension.type === 'node'
        ? (node: PmNode) => render({ node, HTMLAttributes: renderedAttributes(node, attributes) })
        : (mark: Mark) => render({ mark, HTMLAttributes: renderedAttributes(mark, attributes) });
    type.spec.toDOM = (DRAWN_FROM_ATTRIBUTES.has(extension.name) ? sharedPerAttributes(draw as never) : draw) as never;
  }
}

type NodeViewFactory = (props: Record<string, unknown>) => unknown;

/**
 * The framework's node views, each given its node's rendered attributes gathered as above: the
 * framework gathers them its own way for every node view it makes (every table, task item,
 * formula and entity of a note shown).
 */
export function leanNodeViews(editor: Editor): Record<string, NodeViewConstructor> {
  const all = editor.extensionManager.attributes;
  const views: Record<string, NodeViewConstructor> = {};
  for (const extension of editor.extensionManager.extensions) {
    if (extension.type !== 'node') continue;
    const context = {
      name: extension.name,
      options: extension.options,
      storage: (editor.extensionStorage as unknown as Record<string, unknown>)[extension.name],
      editor,
      type: editor.schema.nodes[extension.name],
    };
    const addNodeView = getExtensionField<() => NodeViewFactory | null>(extension, 'addNodeView', context);
    const factory = addNodeView?.();
    if (!factory) continue;
    const attributes = renderedOf(all, extension.name);
    views[extension.name] = ((node, view, getPos, decorations, innerDecorations) =>
      factory({
        node,
        view,
        getPos,
        decorations,
        innerDecorations,
        editor,
        extension,
        HTMLAttributes: renderedAttributes(node, attributes),
      })) as NodeViewConstructor;
  }
  return views;
}
