import type { Node as PmNode, ParseOptions, Schema } from '@tiptap/pm/model';
import { DOMParser } from '@tiptap/pm/model';

export const LAYOUT_BREAK = /^(\n\s\s|\n)$/;

/**
 * The text nodes TipTap's HTML reader drops before reading (a line break, alone or followed by
 * two white-space characters, that the Markdown renderer left between elements).
 */
function dropLayoutBreaks(node: Node): void {
  // only the text nodes are visited: a walk over every node of a large note's HTML is slow
  const walker = (node.ownerDocument ?? (node as Document)).createTreeWalker(node, NodeFilter.SHOW_TEXT);
  const dropped: Node[] = [];
  for (let text = walker.nextNode(); text; text = walker.nextNode()) {
    const value = text.nodeValue!;
    if (value.charCodeAt(0) === 10 && (value.length === 1 || value.length === 3) && LAYOUT_BREAK.test(value)) {
      dropped.push(text);
    }
  }
  for (const text of dropped) text.parentNode!.removeChild(text);
}

/** The DOM steps TipTap's HTML reader takes before reading: neighbouring texts joined, layout breaks dropped. */
export function tidyReaderDom(element: HTMLElement): void {
  element.normalize();
  dropLayoutBreaks(element);
}

/**
 * The document for the reader's cleaned-up DOM, read straight from that DOM instead of from its
 * HTML text parsed once more: the same document TipTap makes of that text. Serialising and
 * parsing again would join neighbouring text nodes and drop empty ones, so that is done first.
 */
export function documentOfReaderDom(element: HTMLElement, schema: Schema, options: ParseOptions): PmNode {
  tidyReaderDom(element);
  return DOMParser.fromSchema(schema).parse(element, options);
}
