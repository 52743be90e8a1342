import type { Editor } from '@tiptap/core';
import { DOMParser, Fragment, type Node as PmNode, type ParseOptions, type Schema } from '@tiptap/pm/model';
import { ElementRules, Unsupported } from './element-rules';
import { isSelfContainedHtml } from './html-balance';
import { tidyReaderDom } from './reader-document';
import { TokenReader, closingIndex, type BlockToken, type TokenMarkdown } from './token-reader';

/** The Markdown reader's markdown-it, as the token reader uses it. */
export interface TokenSource extends TokenMarkdown {
  parse(src: string, env: object): BlockToken[];
  renderer: { render(tokens: BlockToken[], options: unknown, env: object): string };
}

export interface TokenReaderHost {
  md: TokenSource;
  /** Runs the extensions' set-up of markdown-it (the Markdown reader runs it on every read). */
  setup(): void;
  /** The Markdown reader's cleaned-up DOM of HTML the Markdown renderer wrote. */
  domOfHtml(html: string): HTMLElement;
}

/**
 * The extensions whose clean-up of the reader's DOM the token reader reproduces: the task list
 * reader's marking of lists and items, and the note format's list splitting and white space.
 */
const KNOWN_DOM_STEPS = ['taskList', 'taskItem', 'noteFormat'];
/** tiptap-markdown's own steps for these extensions, unless an extension brings reader settings of its own. */
const DEFAULT_DOM_STEPS = new Set(['codeBlock', 'taskItem', 'taskList']);

interface MarkdownSpecStorage {
  markdown?: { parse?: { updateDOM?: unknown } };
}

function domStepOwners(editor: Editor): string[] {
  return editor.extensionManager.extensions
    .filter((extension) => {
      const markdown = (extension.storage as MarkdownSpecStorage | undefined)?.markdown;
      return markdown && 'parse' in markdown ? Boolean(markdown.parse?.updateDOM) : DEFAULT_DOM_STEPS.has(extension.name);
    })
    .map((extension) => extension.name);
}

/** Marks where blocks read from tokens stand among the blocks read as HTML: a block element. */
const SLOT_ATTR = 'data-kestry-token-blocks';
const SLOT = `<hr ${SLOT_ATTR}="">`;

type Part = { nodes: PmNode[] } | { html: string };

/**
 * Reads a note text into the document's blocks from markdown-it's tokens, the blocks it cannot
 * read being read as HTML all at once; null where only today's reading (Markdown to HTML to DOM
 * to document) is sure to give the same document: reading options other than the note's,
 * extensions that clean up the reader's DOM in ways not known here, HTML that does not close
 * within its block, or anything that fails.
 */
export function tokenDocumentReader(editor: Editor, host: TokenReaderHost) {
  const schema: Schema = editor.schema;
  let reader: TokenReader | null | undefined;

  const readerFor = (): TokenReader | null => {
    if (reader !== undefined) return reader;
    const owners = domStepOwners(editor);
    const known =
      owners.length === KNOWN_DOM_STEPS.length &&
      KNOWN_DOM_STEPS.every((name) => owners.includes(name)) &&
      owners[owners.length - 1] === 'noteFormat' &&
      schema.topNodeType.spec.content === 'block+';
    if (known) host.setup();
    reader = known ? new TokenReader(schema, new ElementRules(schema, DOMParser.fromSchema(schema)), host.md) : null;
    return reader;
  };

  // the document's content as after a first block: an empty group reads as nothing, where the
  // document alone would be given the paragraph it needs
  const top = schema.topNodeType;
  const topMatch = top.contentMatch.matchType(schema.nodes.paragraph) ?? undefined;
  const parse = (body: HTMLElement, options: ParseOptions) =>
    DOMParser.fromSchema(schema).parse(body, { ...options, topNode: top.create(), topMatch });

  /** The nodes read before each slot and after the last, in one reading. */
  function readOnce(body: HTMLElement, options: ParseOptions): PmNode[][] {
    const segments: PmNode[][] = [[]];
    parse(body, options).forEach((node) => {
      if (node.type === schema.nodes.horizontalRule) segments.push([]);
      else segments[segments.length - 1].push(node);
    });
    return segments;
  }

  /** The nodes read before each slot and after the last, each group read alone. */
  function readEach(body: HTMLElement, options: ParseOptions): PmNode[][] | null {
    const bounds: number[] = [-1];
    body.childNodes.forEach((child, i) => {
      if (child.nodeType === 1 && (child as Element).hasAttribute(SLOT_ATTR)) bounds.push(i);
    });
    bounds.push(body.childNodes.length);
    const segments: PmNode[][] = [];
    for (let segment = 0; segment < bounds.length - 1; segment++) {
      const nodes: PmNode[] = [];
      const from = bounds[segment] + 1;
      const to = bounds[segment + 1];
      if (to > from) parse(body, { ...options, from, to }).forEach((node) => nodes.push(node));
      segments.push(nodes);
    }
    return segments;
  }

  function htmlBlocks(parts: Part[], options: ParseOptions): PmNode[][] | null {
    // consecutive blocks read as HTML are one group; each run of token blocks is one slot
    let html = '';
    let slots = 0;
    const groupSegments = new Set<number>();
    let previous: 'nodes' | 'html' | null = null;
    for (const part of parts) {
      if ('nodes' in part) {
        if (previous !== 'nodes') {
          html += SLOT;
          slots++;
        }
        previous = 'nodes';
      } else {
        if (previous !== 'html') groupSegments.add(slots);
        html += part.html;
        previous = 'html';
      }
    }
    const body = host.domOfHtml(html);
    tidyReaderDom(body);
    const slotElements = body.querySelectorAll(`[${SLOT_ATTR}]`);
    if (slotElements.length !== slots || [...slotElements].some((el) => el.parentNode !== body)) return null;
    // each slot reads as a rule at the top of the document: where the HTML holds no rule of its
    // own, one reading finds them all, else each group between two slots is read alone
    const segments = body.getElementsByTagName('hr').length === slots ? readOnce(body, options) : readEach(body, options);
    if (segments?.length !== slots + 1) return null;
    const read: PmNode[][] = [];
    for (let segment = 0; segment < segments.length; segment++) {
      if (groupSegments.has(segment)) read.push(segments[segment]);
      else if (segments[segment].length) return null;
    }
    return read;
  }

  return (text: string, options: ParseOptions): Fragment | null => {
    if (Object.keys(options).some((key) => key !== 'preserveWhitespace') || options.preserveWhitespace !== true) return null;
    const tokenReader = readerFor();
    if (!tokenReader) return null;
    try {
      const { md } = host;
      const env = {};
      const tokens = md.parse(text, env);
      const parts: Part[] = [];
      for (let i = 0; i < tokens.length; ) {
        const close = closingIndex(tokens, i);
        try {
          parts.push({ nodes: tokenReader.block(tokens, i, close) });
        } catch (error) {
          if (!(error instanceof Unsupported)) throw error;
          const html = md.renderer.render(tokens.slice(i, close + 1), md.options, env);
          if (!isSelfContainedHtml(html)) return null;
          parts.push({ html });
        }
        i = close + 1;
      }
      const blocks: PmNode[] = [];
      if (parts.some((part) => 'html' in part)) {
        const groups = htmlBlocks(parts, options);
        if (!groups) return null;
        let previousHtml = false;
        for (const part of parts) {
          if ('nodes' in part) blocks.push(...part.nodes);
          else if (!previousHtml) blocks.push(...groups.shift()!);
          previousHtml = 'html' in part;
        }
      } else {
        for (const part of parts) blocks.push(...(part as { nodes: PmNode[] }).nodes);
      }
      const content = Fragment.fromArray(blocks);
      const fill = schema.topNodeType.contentMatch.matchFragment(content)?.fillBefore(Fragment.empty, true);
      return fill ? content.append(fill) : null;
    } catch {
      return null;
    }
  };
}
