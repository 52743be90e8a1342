// `tovalFocusIndicator`: marks where Toval writes. A cursor gets a beacon; a selection glows,
// and unless it is inline its blocks get a gutter mark. The range follows document changes
// while it is active.
import { Extension } from '@tiptap/core';
import type { Node } from '@tiptap/pm/model';
import { Plugin, PluginKey, type EditorState, type Transaction } from '@tiptap/pm/state';
import { Decoration, DecorationSet, type EditorView } from '@tiptap/pm/view';

export interface TovalFocus {
  active: boolean;
  from: number;
  to: number;
  isSelection: boolean;
  lineCount: number;
  isInlineOnly: boolean;
}

export type TovalFocusRange = Partial<Omit<TovalFocus, 'active'>> & { from: number; to: number };

const INACTIVE: TovalFocus = { active: false, from: 0, to: 0, isSelection: false, lineCount: 0, isInlineOnly: false };

export const tovalFocusKey = new PluginKey<TovalFocus>('tovalFocusIndicator');

function focusOf(range: TovalFocusRange): TovalFocus {
  const from = Math.min(range.from, range.to);
  const to = Math.max(range.from, range.to);
  const isSelection = range.isSelection ?? from !== to;
  return { active: true, from, to, isSelection, lineCount: range.lineCount ?? (isSelection ? 1 : 0), isInlineOnly: range.isInlineOnly ?? false };
}

/** Sets the indicator on `range`, or clears it with none. */
export function setTovalFocus(view: EditorView, range: TovalFocusRange | null): void {
  view.dispatch(view.state.tr.setMeta(tovalFocusKey, range ? focusOf(range) : INACTIVE).setMeta('addToHistory', false));
}

export const tovalFocusOf = (state: EditorState): TovalFocus => tovalFocusKey.getState(state) ?? INACTIVE;

/** The class of the blocks beside which the gutter bar runs. */
export const GUTTER_BLOCK_CLASS = 'toval-selected-gutter-block';

const GUTTER_BLOCKS = new Set(['paragraph', 'heading', 'codeBlock', 'mathBlock', 'listItem', 'taskItem', 'blockquote']);

function beacon(): HTMLElement {
  const mark = document.createElement('span');
  mark.className = 'toval-cursor-beacon';
  mark.contentEditable = 'false';
  for (const part of ['toval-beacon-bar', 'toval-beacon-halo']) {
    const piece = document.createElement('span');
    piece.className = part;
    mark.appendChild(piece);
  }
  return mark;
}

function decorations(doc: Node, focus: TovalFocus): DecorationSet {
  if (!focus.active) return DecorationSet.empty;
  const from = Math.max(0, Math.min(focus.from, doc.content.size));
  const to = Math.max(from, Math.min(focus.to, doc.content.size));
  if (!focus.isSelection || from === to) return DecorationSet.create(doc, [Decoration.widget(from, beacon, { side: -1, key: 'toval-beacon' })]);
  const found: Decoration[] = [Decoration.inline(from, to, { class: 'toval-selected-text-glow' })];
  if (!focus.isInlineOnly) {
    doc.nodesBetween(from, to, (node, pos) => {
      if (!GUTTER_BLOCKS.has(node.type.name)) return true;
      found.push(Decoration.node(pos, pos + node.nodeSize, { class: GUTTER_BLOCK_CLASS }));
      return false;
    });
  }
  return DecorationSet.create(doc, found);
}

function apply(tr: Transaction, focus: TovalFocus): TovalFocus {
  const meta = tr.getMeta(tovalFocusKey) as TovalFocus | undefined;
  if (meta) return meta;
  if (!focus.active || !tr.docChanged) return focus;
  return { ...focus, from: tr.mapping.map(focus.from, -1), to: tr.mapping.map(focus.to, 1) };
}

export const TovalFocusIndicator = Extension.create({
  name: 'tovalFocusIndicator',
  addProseMirrorPlugins() {
    return [
      new Plugin<TovalFocus>({
        key: tovalFocusKey,
        state: { init: () => INACTIVE, apply: (tr, focus) => apply(tr, focus) },
        props: { decorations: (state) => decorations(state.doc, tovalFocusOf(state)) },
      }),
    ];
  },
});
