// Misspelt words of a page are underlined by inline decorations. They follow the document
// through every change; once typing pauses the blocks the changes reached are worked out again,
// and everything at once when the checker's words, languages or switch change. A large marking
// goes on in slices while nothing is typed.
import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import type { EditorView } from '@tiptap/pm/view';
import { LruCache } from '../lru-cache';
import { freshMarks, markPending, marksAfter, marksRejudged, type SpellingJudge, type SpellMarks } from './spelling-marker';

export { SPELL_ERROR_ATTRIBUTE, SPELL_ERROR_CLASS, spellErrorDecorations, type SpellingJudge } from './spelling-marker';

export const REMARK_DELAY_MS = 400;
// a page repeats its words; the verdicts are kept until the checker changes
const VERDICTS = 20_000;

/** The marks' state; its meta `true` marks the pending ranges, `REJUDGE` judges every word again. */
export const spellKey = new PluginKey<SpellMarks>('kestrySpellcheck');
export const REJUDGE = 'rejudge';

// the next slice runs when the page is idle (or soon, where the web view has no idle callback)
const whenIdle = (run: () => void): (() => void) => {
  if (typeof requestIdleCallback === 'function') {
    const id = requestIdleCallback(run, { timeout: 200 });
    return () => cancelIdleCallback(id);
  }
  const id = setTimeout(run, 0);
  return () => clearTimeout(id);
};

export const KestrySpellcheck = Extension.create<{ judge: SpellingJudge | null }>({
  name: 'kestrySpellcheck',

  addOptions() {
    return { judge: null };
  },

  addProseMirrorPlugins() {
    const judge = this.options.judge;
    if (!judge) return [];
    const marker = { judge, verdicts: new LruCache<string, boolean>(VERDICTS) };
    return [
      new Plugin<SpellMarks>({
        key: spellKey,
        state: {
          init: (_, state) => freshMarks(state.doc, marker),
          apply(tr, marks) {
            const meta = tr.getMeta(spellKey);
            const moved = marksAfter(tr, marks);
            if (meta === REJUDGE) return markPending(tr.doc, marksRejudged(tr.doc, moved, marker), marker);
            return meta ? markPending(tr.doc, moved, marker) : moved;
          },
        },
        props: { decorations: (state) => spellKey.getState(state)?.set },
        view(view) {
          let timer: ReturnType<typeof setTimeout> | undefined;
          let cancelSlice: (() => void) | undefined;
          const stop = () => {
            clearTimeout(timer);
            timer = undefined;
            cancelSlice?.();
            cancelSlice = undefined;
          };
          const send = (meta: true | typeof REJUDGE) => {
            stop();
            if (!view.isDestroyed) view.dispatch(view.state.tr.setMeta(spellKey, meta).setMeta('addToHistory', false));
          };
          const continueLater = (v: EditorView) => {
            if (timer === undefined && cancelSlice === undefined && (spellKey.getState(v.state)?.pending.length ?? 0) > 0) {
              cancelSlice = whenIdle(() => {
                cancelSlice = undefined;
                send(true);
              });
            }
          };
          const unsubscribe = judge.onChange(() => {
            marker.verdicts.clear();
            send(REJUDGE);
          });
          void judge.init();
          continueLater(view);
          return {
            update(v, previous) {
              if (v.state.doc !== previous.doc) {
                // while typing nothing is marked: the changes wait for the pause
                stop();
                timer = setTimeout(() => send(true), REMARK_DELAY_MS);
              } else continueLater(v);
            },
            destroy() {
              stop();
              unsubscribe();
            },
          };
        },
      }),
    ];
  },
});
