// Misspelt words of a page are underlined by inline decorations. They follow the document
// through every change and are worked out again once typing pauses, and at once when the
// checker's words, languages or switch change.
import { Extension } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { LruCache } from '../lru-cache';

export const SPELL_ERROR_CLASS = 'kestry-spell-error';
export const SPELL_ERROR_ATTRIBUTE = 'data-kestry-spell-error';
export const REMARK_DELAY_MS = 400;

/** What the marking needs of the spell checker. */
export interface SpellingJudge {
  readonly enabled: boolean;
  readonly isReady: boolean;
  init(): Promise<void>;
  isCorrect(word: string): boolean;
  cleanWord(text: string): string;
  onChange(listener: () => void): () => void;
}

// code, math and raw markup are not prose
const UNCHECKED_NODES = new Set(['codeBlock', 'mathBlock', 'mathInline', 'rawHtmlBlock', 'rawHtmlInline']);
// digits belong to the run, so that "teh2" is one word (and, holding a digit, never marked)
const WORD_RUN = /[\p{L}\p{M}\p{Nd}'\u2018\u2019-]+/gu;
const ALL_DIGITS = /^\p{Nd}+$/u;
// a page repeats its words; the verdicts are kept until the checker changes
const VERDICTS = 20_000;

const spellKey = new PluginKey<DecorationSet>('kestrySpellcheck');

/** The underlines of every misspelt word of the document. */
export function spellErrorDecorations(doc: PmNode, judge: SpellingJudge, verdicts?: LruCache<string, boolean>): DecorationSet {
  if (!judge.enabled || !judge.isReady) return DecorationSet.empty;
  const found: Decoration[] = [];
  doc.descendants((node, pos) => {
    if (UNCHECKED_NODES.has(node.type.name)) return false;
    if (!node.isText || !node.text || node.marks.some((mark) => mark.type.name === 'code')) return true;
    for (const run of node.text.matchAll(WORD_RUN)) {
      const word = judge.cleanWord(run[0]);
      if ([...word].length < 2 || ALL_DIGITS.test(word) || (verdicts ? verdicts.through(word, (w) => judge.isCorrect(w)) : judge.isCorrect(word))) continue;
      const from = pos + run.index + Math.max(0, run[0].indexOf(word));
      found.push(Decoration.inline(from, from + word.length, { class: SPELL_ERROR_CLASS, [SPELL_ERROR_ATTRIBUTE]: word }));
    }
    return false;
  });
  return DecorationSet.create(doc, found);
}

export const KestrySpellcheck = Extension.create<{ judge: SpellingJudge | null }>({
  name: 'kestrySpellcheck',

  addOptions() {
    return { judge: null };
  },

  addProseMirrorPlugins() {
    const judge = this.options.judge;
    if (!judge) return [];
    const verdicts = new LruCache<string, boolean>(VERDICTS);
    const mark = (doc: PmNode) => spellErrorDecorations(doc, judge, verdicts);
    return [
      new Plugin<DecorationSet>({
        key: spellKey,
        state: {
          init: (_, state) => mark(state.doc),
          apply(tr, set) {
            if (tr.getMeta(spellKey)) return mark(tr.doc);
            return tr.docChanged ? set.map(tr.mapping, tr.doc) : set;
          },
        },
        props: { decorations: (state) => spellKey.getState(state) },
        view(view) {
          let timer: ReturnType<typeof setTimeout> | undefined;
          const remark = () => {
            clearTimeout(timer);
            timer = undefined;
            if (!view.isDestroyed) view.dispatch(view.state.tr.setMeta(spellKey, true).setMeta('addToHistory', false));
          };
          const unsubscribe = judge.onChange(() => {
            verdicts.clear();
            remark();
          });
          void judge.init();
          return {
            update(_, previous) {
              if (view.state.doc === previous.doc) return;
              clearTimeout(timer);
              timer = setTimeout(remark, REMARK_DELAY_MS);
            },
            destroy() {
              clearTimeout(timer);
              unsubscribe();
            },
          };
        },
      }),
    ];
  },
});
