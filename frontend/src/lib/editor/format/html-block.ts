import { DOMSerializer, Fragment, type Node as PmNode } from '@tiptap/pm/model';
import { inertDocument } from './inert-document';
import { oneLineHtml } from './own-elements';
import type { KestryMarkdownState } from './serializer-state';

/** The node and its whole content as HTML, through the editor's DOM serialiser. */
export function nodeHtml(node: PmNode): string {
  // the framework's helper makes a document for each block, which was most of the time of
  // writing a note with many of them
  const doc = inertDocument();
  const container = doc.createElement('div');
  container.appendChild(DOMSerializer.fromSchema(node.type.schema).serializeFragment(Fragment.from(node), { document: doc }));
  return container.innerHTML;
}

/**
 * A top-level HTML block is written as its opening tag, the inner HTML and the closing tag on
 * lines of their own; nested in a list or quote it stays on one line.
 */
export function formatTopLevelBlock(html: string): string {
  const host = inertDocument().createElement('div');
  host.innerHTML = html;
  const element = host.firstElementChild;
  if (!element || host.childNodes.length !== 1) return oneLineHtml(html);
  const tag = element.tagName.toLowerCase();
  const inner = element.innerHTML;
  const shell = (element.cloneNode(false) as Element).outerHTML;
  const closing = `</${tag}>`;
  const opening = shell.endsWith(closing) ? shell.slice(0, -closing.length) : shell;
  return inner ? `${oneLineHtml(opening)}\n${oneLineHtml(inner)}\n${closing}` : `${oneLineHtml(opening)}\n${closing}`;
}

export function isTopLevel(parent: PmNode | Fragment | null | undefined): boolean {
  if (!parent || parent instanceof Fragment) return true;
  return parent.type === parent.type.schema.topNodeType;
}

/** Writes a block node as HTML (the form for everything Markdown cannot carry). */
export function writeHtmlBlock(state: KestryMarkdownState, node: PmNode, parent: PmNode, oneLine = false): void {
  const html = nodeHtml(node);
  state.write(!oneLine && isTopLevel(parent) ? formatTopLevelBlock(html) : oneLineHtml(html));
  state.closeBlock(node);
}

/** Writes an inline node as HTML. */
export function writeHtmlInline(state: KestryMarkdownState, node: PmNode): void {
  state.write(oneLineHtml(nodeHtml(node)));
}
