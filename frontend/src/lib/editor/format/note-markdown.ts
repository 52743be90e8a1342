import { Extension, extensions, type Editor } from '@tiptap/core';
import type { Fragment, Node as PmNode, ParseOptions as DomParseOptions } from '@tiptap/pm/model';
import { Markdown } from 'tiptap-markdown';
import type { MarkdownIt } from './markdown-it-types';
import { standardMarkWriters, standardNodeWriters } from './markdown-writers';
import { imageSyntax } from './image-syntax';
import { blockSelectorOf, implyItemParagraphs } from './item-paragraphs';
import { mathSyntax } from './math-syntax';
import { rawHtmlSyntax } from './raw-html-syntax';
import { gfmStrikethrough } from './strikethrough-syntax';
import { normalizeNoteLines } from './normalize-note-lines';
import { prepareNoteForEditor } from './prepare-note-for-editor';
import { documentOfReaderDom } from './reader-document';
import { tidyReadWhitespace } from './read-whitespace';
import { leanNodeViews, useLeanRendering } from '../schema/rendered-attributes';
import { KestryMarkdownState } from './serializer-state';
import { useTagIndexedParser } from './tag-indexed-parser';
import { tokenDocumentReader, type TokenSource } from './token-document';
import { splitMixedTaskLists } from './task-list-runs';

interface ParseOptions {
  inline?: boolean;
  /** the text has been through `prepareNoteForEditor` already */
  prepared?: boolean;
}

interface MarkdownStorage {
  parser: {
    md: MarkdownIt;
    parse(content: unknown, options?: ParseOptions): unknown;
    normalizeDOM(element: HTMLElement, options: unknown): HTMLElement;
  };
  serializer: { nodes: Record<string, unknown>; marks: Record<string, unknown>; serialize(content: unknown): string };
  getMarkdown(): string;
}

/** The reader keeps typed white space; see `tidyReadWhitespace`. */
export const NOTE_PARSE_OPTIONS = { preserveWhitespace: true } as const;

export function markdownStorage(editor: Editor): MarkdownStorage {
  return (editor.storage as unknown as { markdown: MarkdownStorage }).markdown;
}

/**
 * tiptap-markdown runs every extension's reader set-up on each parse, and markdown-it adds a
 * rule again each time it is asked: rules already present are not added twice.
 */
function addRulesOnce(md: MarkdownIt): void {
  const rulers = [
    (md as unknown as { core: { ruler: unknown } }).core.ruler,
    md.block.ruler,
    md.inline.ruler,
    (md.inline as unknown as { ruler2: unknown }).ruler2,
  ] as Array<Record<string, (...args: unknown[]) => void> & { __find__(name: string): number }>;
  for (const ruler of rulers) {
    for (const method of ['before', 'after', 'push']) {
      const original = ruler[method].bind(ruler);
      const nameAt = method === 'push' ? 0 : 1;
      ruler[method] = (...args: unknown[]) => {
        if (ruler.__find__(args[nameAt] as string) >= 0) return;
        original(...args);
      };
    }
  }
}

interface DocumentReaders {
  /** a prepared text, from markdown-it's tokens; null where only the reader's DOM is sure to read it right */
  byTokens(text: string, options: DomParseOptions): Fragment | null;
  byDom(text: string, prepared: boolean, options: DomParseOptions): Fragment;
}

const documentReaders = new WeakMap<Editor, DocumentReaders>();

function installReader(editor: Editor): void {
  const { parser } = markdownStorage(editor);
  addRulesOnce(parser.md);
  const parse = parser.parse.bind(parser);
  parser.parse = (content, options = {}) =>
    parse(typeof content === 'string' && !options.prepared ? normalizeNoteLines(content) : content, options);

  // tiptap-markdown hands over its cleaned-up DOM as HTML text, which TipTap parses once more;
  // reading a document takes the DOM itself from its last clean-up step instead.
  let taken: HTMLElement | null = null;
  let taking = false;
  const normalizeDOM = parser.normalizeDOM.bind(parser);
  parser.normalizeDOM = (element, options) => {
    const out = normalizeDOM(element, options);
    if (taking) {
      taken = element;
      // the HTML text it would be turned into is not wanted: the element is read instead
      Object.defineProperty(element, 'innerHTML', { value: '' });
    }
    return out;
  };
  const domOf = (text: string, prepared: boolean): HTMLElement => {
    taking = true;
    taken = null;
    try {
      parser.parse(text, { prepared });
    } finally {
      taking = false;
    }
    const element = taken as HTMLElement | null;
    taken = null;
    if (!element) throw new Error('the Markdown reader gave no document');
    return element;
  };
  const md = parser.md as unknown as TokenSource & { render(src: string): string };
  const readTokens = tokenDocumentReader(editor, {
    md,
    setup: () => parser.parse('', { prepared: true }),
    // the reader's own clean-up, over HTML rendered here instead of from a whole Markdown text
    domOfHtml: (html) => {
      md.render = () => html;
      try {
        return domOf('', true);
      } finally {
        delete (md as Partial<typeof md>).render;
      }
    },
  });
  documentReaders.set(editor, {
    byTokens: readTokens,
    // the document's blocks: putting a whole document in the place of the old one's content
    // would have ProseMirror work out that only its content fits there
    byDom: (text, prepared, options) => documentOfReaderDom(domOf(text, prepared), editor.schema, options).content,
  });
}

/** A prepared note text as the document's blocks, read one way only (for comparing the two). */
export function readPreparedNote(editor: Editor, text: string, via: 'tokens' | 'dom'): Fragment | null {
  const read = documentReaders.get(editor)!;
  return via === 'tokens' ? read.byTokens(text, NOTE_PARSE_OPTIONS) : read.byDom(text, true, NOTE_PARSE_OPTIONS);
}

/**
 * A text for the reader as the document's blocks, where TipTap would read the reader's HTML as
 * it is (no content check, white space not kept in full); otherwise the reader's HTML.
 */
function readDocument(
  editor: Editor,
  text: unknown,
  prepared: boolean,
  options: DomParseOptions & { preserveWhitespace?: unknown },
  checked?: boolean,
) {
  const read = documentReaders.get(editor);
  const asIs = options.preserveWhitespace !== 'full' && !(checked ?? editor.options.enableContentCheck);
  if (!read || typeof text !== 'string' || !asIs) return markdownStorage(editor).parser.parse(text, { prepared });
  return read.byTokens(prepared ? text : normalizeNoteLines(text), options) ?? read.byDom(text, prepared, options);
}

function installWriter(editor: Editor): void {
  const { serializer, parser } = markdownStorage(editor);
  let writers: { nodes: Record<string, unknown>; marks: Record<string, unknown> } | null = null;
  serializer.serialize = (content) => {
    // tiptap-markdown's writers (our own nodes' come from their extensions), then the format's
    writers ??= {
      nodes: { ...serializer.nodes, ...standardNodeWriters },
      marks: { ...serializer.marks, ...standardMarkWriters },
    };
    const state = new KestryMarkdownState(writers.nodes as never, writers.marks as never, parser.md.inline.State);
    state.renderContent(content as PmNode);
    return state.written();
  };
}

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    noteFormat: {
      /** Shows a stored note text: replaces the document, out of the undo history. */
      setNoteText: (text: string, options?: { emitUpdate?: boolean }) => ReturnType;
    };
  }
}

/** The note format: reader and writer of the stored text, installed over tiptap-markdown's. */
export const NoteFormat = Extension.create({
  name: 'noteFormat',
  // after tiptap-markdown (50), so its storage exists when ours is installed
  priority: 40,

  addGlobalAttributes() {
    // task lists are tight or loose like the other lists (tiptap-markdown only marks those)
    return [
      {
        types: ['taskList'],
        attributes: {
          tight: {
            default: true,
            parseHTML: (el: HTMLElement) => el.getAttribute('data-tight') === 'true' || !el.querySelector('p'),
            renderHTML: (attrs: Record<string, unknown>) => (attrs.tight ? { 'data-tight': 'true' } : {}),
          },
        },
      },
    ];
  },

  addStorage() {
    return {
      markdown: {
        parse: {
          setup(md: MarkdownIt) {
            md.use(mathSyntax);
            md.use(gfmStrikethrough);
            md.use(imageSyntax);
            md.use(rawHtmlSyntax);
          },
          updateDOM(this: { editor: Editor }, element: HTMLElement) {
            implyItemParagraphs(element, blockSelectorOf(this.editor.schema));
            splitMixedTaskLists(element);
            tidyReadWhitespace(element);
          },
        },
      },
    };
  },

  onBeforeCreate() {
    useTagIndexedParser(this.editor.schema);
    useLeanRendering(this.editor);
    // node views are made by the view, which exists once the editor is mounted
    this.editor.on('mount', ({ editor }) => editor.view.setProps({ nodeViews: leanNodeViews(editor) }));
    installReader(this.editor);
    installWriter(this.editor);
  },

  addCommands() {
    const core = extensions.Commands.config.addCommands!.call(this as never) as Record<string, never>;
    const coreSetContent = core.setContent as (...args: unknown[]) => (props: unknown) => boolean;
    return {
      setContent: (content, options = {}) => (props) => {
        const parseOptions = { ...NOTE_PARSE_OPTIONS, ...options.parseOptions };
        const read = readDocument(props.editor, content, false, parseOptions, options.errorOnInvalidContent);
        return coreSetContent(read, { ...options, parseOptions })(props);
      },
      setNoteText:
        (text, options = {}) =>
        (props) => {
          // a stored text is shown as it is: nothing in it is turned into a link on the way
          props.tr.setMeta('preventAutolink', true);
          // nor is showing it an edit: undoing past it would put the text shown before into
          // this note, and save it here
          props.tr.setMeta('addToHistory', false);
          return coreSetContent(readDocument(props.editor, prepareNoteForEditor(text), true, NOTE_PARSE_OPTIONS), {
            emitUpdate: options.emitUpdate ?? true,
            parseOptions: NOTE_PARSE_OPTIONS,
          })(props);
        },
    };
  },
});

/** tiptap-markdown with the dialect of the note format. */
export const NoteMarkdown = Markdown.configure({
  html: true,
  tightLists: true,
  bulletListMarker: '-',
  linkify: false,
  breaks: false,
  transformPastedText: true,
  transformCopiedText: true,
});

/** The stored text of the editor's document. */
export function noteTextOf(editor: Editor): string {
  return markdownStorage(editor).getMarkdown();
}
