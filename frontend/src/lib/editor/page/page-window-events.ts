/**
 * Requests that reach the editor page as window events from parts of the program that do not
 * know it: insert a block or a table, replace an image, jump to a heading or a block. In split
 * view only the focused pane answers the inserting ones.
 */
import type { Editor } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { TextSelection, type EditorState } from '@tiptap/pm/state';
import { flashBlock } from '../extensions/flash-highlight';
import { markdownBlocks } from '../format/markdown-blocks';
import { headingSlug } from '../format/heading-slug';
import { chosenImageAttrs } from '../nodes/image-insert';
import { headingAnchor } from '../schema/heading';
import { isPresetName } from '../presets/block-presets';
import { insertBlockPreset } from '../presets/insert-block-preset';

export const INSERT_BLOCK_GAP_MS = 50;

type Detail = Record<string, unknown> | null | undefined;

/**
 * The preset an insert request names: its `type`, else its `id` when it carries no markup of
 * its own (the Columns widget sends its layouts' markup under ids of its own).
 */
export function requestedPreset(detail: Detail): string | null {
  const type = detail?.type;
  if (typeof type === 'string' && type && isPresetName(type)) return type;
  const id = detail?.id;
  if (typeof id === 'string' && id && isPresetName(id) && !insertedMarkup(detail)) return id;
  return null;
}

/** The markup an insert request carries: its HTML, else its Markdown. */
function insertedMarkup(detail: Detail): string | null {
  for (const key of ['html', 'markdown']) {
    const value = detail?.[key];
    if (typeof value === 'string' && value.trim() !== '') return value;
  }
  return null;
}

const count = (value: unknown, fallback: number) =>
  typeof value === 'number' && Number.isInteger(value) && value > 0 ? value : fallback;

export function tableRequest(detail: Detail): { rows: number; cols: number; withHeaderRow: boolean } {
  return {
    rows: count(detail?.rows, 3),
    cols: count(detail?.cols, 3),
    withHeaderRow: typeof detail?.withHeaderRow === 'boolean' ? detail.withHeaderRow : true,
  };
}

/** Drops a request that follows the last accepted one too closely (one gesture, two senders). */
export class RequestGate {
  private last = -Infinity;
  constructor(private readonly gapMs: number) {}

  accept(now: number): boolean {
    if (now - this.last < this.gapMs) return false;
    this.last = now;
    return true;
  }
}

/**
 * Where inserted markup goes: with the editor focused, after the heading holding the cursor or
 * over the selection; without focus, after the last block (in place of a last empty paragraph).
 */
export function insertRange(state: EditorState, hadFocus: boolean): { from: number; to: number } {
  if (!hadFocus) {
    const size = state.doc.content.size;
    const last = state.doc.lastChild;
    const emptyLast = last?.type.name === 'paragraph' && last.content.size === 0;
    return { from: emptyLast ? size - last.nodeSize : size, to: size };
  }
  const { $from, from, to } = state.selection;
  if ($from.parent.type.name === 'heading') {
    const after = $from.after();
    return { from: after, to: after };
  }
  return { from, to };
}

/** The first heading whose anchor is `slug`, else the first whose text is `text` (any case). */
export function findHeading(doc: PmNode, target: { slug?: unknown; text?: unknown }): number | null {
  const slug = typeof target.slug === 'string' ? target.slug.trim() : '';
  const text = typeof target.text === 'string' ? target.text.trim().toLowerCase() : '';
  let bySlug: number | null = null;
  let byText: number | null = null;
  doc.descendants((node, pos) => {
    if (bySlug !== null) return false;
    if (node.type.name !== 'heading') return true;
    if (slug && (headingAnchor(node) === slug || headingSlug(node.textContent) === slug)) bySlug = pos;
    else if (text && byText === null && node.textContent.trim().toLowerCase() === text) byText = pos;
    return false;
  });
  return bySlug ?? byText;
}

/** Scrolls to the heading and flashes it; false when the note has no such heading. */
export function jumpToHeading(editor: Editor, target: { slug?: unknown; text?: unknown }): boolean {
  const pos = findHeading(editor.state.doc, target);
  if (pos === null) return false;
  flashBlock(editor, pos, 'start');
  return true;
}

/** The position of the block drawn with `data-id` = `id`, or null. */
function blockWithDataId(editor: Editor, id: string): number | null {
  const el = [...editor.view.dom.querySelectorAll<HTMLElement>('[data-id]')].find((e) => e.dataset.id === id);
  if (!el) return null;
  let found: number | null = null;
  editor.state.doc.descendants((_node, pos) => {
    if (found === null && editor.view.nodeDOM(pos) === el) found = pos;
    return found === null;
  });
  return found;
}

/** The picture chosen in the image library, at the selection of the editor of the moment. */
export function insertFromLibrary(host: Pick<PageEventsHost, 'editor' | 'openImageModal'>): void {
  host.openImageModal((chosen) => {
    const live = host.editor();
    const image = chosenImageAttrs(chosen);
    if (!live || live.isDestroyed || !image) return;
    live.chain().focus().setKestryImage(image).run();
  });
}

export interface PageEventsHost {
  editor(): Editor | null;
  isSplit(): boolean;
  isFocusedPane(): boolean;
  focusPane(): void;
  openImageModal(callback: (image: unknown) => void): void;
  /** the table tools look at the editor again */
  tableChanged(editor: Editor): void;
}

/** Without focus a block goes at the end: into a last empty paragraph, else a new one. */
function cursorToEnd(editor: Editor): void {
  const { state } = editor;
  const last = state.doc.lastChild;
  if (last?.type.name === 'paragraph' && last.content.size === 0) {
    editor.commands.setTextSelection(state.doc.content.size - 1);
    return;
  }
  const at = state.doc.content.size;
  const tr = state.tr.insert(at, state.schema.nodes.paragraph.create());
  editor.view.dispatch(tr.setSelection(TextSelection.create(tr.doc, at + 1)));
}

const detailOf = (event: Event): Detail => (event as CustomEvent).detail as Detail;

/** Listens on the window for the page's requests; the returned function stops listening. */
export function listenToPageEvents(host: PageEventsHost): () => void {
  const gate = new RequestGate(INSERT_BLOCK_GAP_MS);

  /** The editor of this pane when it may answer an inserting request (this pane now focused). */
  function claim(): Editor | null {
    const editor = host.editor();
    if (!editor || editor.isDestroyed) return null;
    if (host.isSplit() && !host.isFocusedPane()) return null;
    host.focusPane();
    return editor;
  }

  const handlers: Record<string, (event: Event) => void> = {
    'kestry-insert-block': (event) => {
      const editor = claim();
      if (!editor || !gate.accept(performance.now())) return;
      const detail = detailOf(event);
      const hadFocus = editor.isFocused;
      const preset = requestedPreset(detail);
      if (preset) {
        if (!hadFocus) cursorToEnd(editor);
        insertBlockPreset(editor, preset, { openImageLibrary: () => insertFromLibrary(host), tableChanged: host.tableChanged });
        return;
      }
      const markup = insertedMarkup(detail);
      if (!markup) return;
      const range = insertRange(editor.state, hadFocus);
      editor.chain().insertContentAt(range, markdownBlocks(editor, markup).toJSON()).focus().run();
    },
    'kestry-insert-table': (event) => {
      const editor = claim();
      if (!editor) return;
      editor.chain().focus().insertTable(tableRequest(detailOf(event))).run();
      host.tableChanged(editor);
    },
    'kestry-replace-image': (event) => {
      const editor = claim();
      const getPos = detailOf(event)?.getPos;
      if (!editor || typeof getPos !== 'function') return;
      host.openImageModal((chosen) => {
        const live = host.editor();
        const image = chosenImageAttrs(chosen);
        if (!live || live.isDestroyed || !image) return;
        const pos = getPos();
        const node = typeof pos === 'number' ? live.state.doc.nodeAt(pos) : null;
        if (node?.type.name !== 'kestryImage') return;
        live.view.dispatch(live.state.tr.setNodeMarkup(pos, undefined, { ...node.attrs, ...image }));
      });
    },
    'kestry-jump-to-heading': (event) => {
      const editor = host.editor();
      const detail = detailOf(event);
      if (editor && !editor.isDestroyed) jumpToHeading(editor, { slug: detail?.slug, text: detail?.text });
    },
    'kestry-jump-to-block': (event) => {
      const editor = host.editor();
      const id = detailOf(event)?.id;
      if (!editor || editor.isDestroyed || typeof id !== 'string' || !id) return;
      const pos = blockWithDataId(editor, id);
      if (pos !== null) flashBlock(editor, pos, 'center');
    },
  };

  for (const [name, handler] of Object.entries(handlers)) window.addEventListener(name, handler);
  return () => {
    for (const [name, handler] of Object.entries(handlers)) window.removeEventListener(name, handler);
  };
}
