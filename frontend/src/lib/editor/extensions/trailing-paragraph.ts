import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';

/** Last blocks after which no paragraph is added (the framework's trailing node still adds one). */
const EXEMPT = ['paragraph', 'kestryBlockEntity', 'mathBlock'];

/** After every change the document ends with a paragraph, so there is always a place to type. */
export const TrailingParagraph = Extension.create({
  name: 'trailingParagraph',

  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: new PluginKey('trailingParagraph'),
        appendTransaction: (_trs, _old, state) => {
          const last = state.doc.lastChild;
          const paragraph = state.schema.nodes.paragraph;
          if (last && EXEMPT.includes(last.type.name)) return null;
          return state.tr.insert(state.doc.content.size, paragraph.create());
        },
      }),
    ];
  },
});
