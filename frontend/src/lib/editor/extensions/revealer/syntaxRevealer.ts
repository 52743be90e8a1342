import { Extension } from '@tiptap/core';
import { Plugin, PluginKey, type EditorState } from '@tiptap/pm/state';
import { DecorationSet, type EditorView } from '@tiptap/pm/view';
import { safeColour } from '../../format/styleValues';
import { codeBlockDecorations } from '../codeBlockWidgets';
import { literalMarkdownDecorations } from './literalMarkdown';
import { markSyntaxDecorations, stepOutOfMarks } from './markSyntax';
import { LinkDecorator, type LinkContext } from './wikilinksAndTags';

export type SyntaxRevealerOptions = LinkContext;

function decorations(state: EditorState, links: LinkDecorator, view: () => EditorView | null): DecorationSet {
  const { from, to } = state.selection;
  const found = [...codeBlockDecorations(state.doc, view), ...markSyntaxDecorations(state)];
  state.doc.descendants((node, pos) => {
    if (!node.isTextblock) return true;
    if (node.type.name === 'codeBlock') return false;
    found.push(...literalMarkdownDecorations(node, pos + 1, from, to), ...links.decorations(node, pos + 1, from, to));
    return false;
  });
  return DecorationSet.create(state.doc, found);
}

/** Shows Markdown syntax around formatted text, dresses typed Markdown, wikilinks and tags. */
export const LiveMarkdownSyntaxRevealer = Extension.create<SyntaxRevealerOptions>({
  name: 'liveMarkdownSyntaxRevealer',

  addOptions() {
    return {};
  },

  addProseMirrorPlugins() {
    const options = this.options;
    const links = new LinkDecorator({
      ...options,
      // a tag colour goes into a style attribute: only a colour may
      findTag: (name) => {
        const tag = options.findTag?.(name) ?? null;
        return tag ? { color: safeColour(tag.color) } : null;
      },
    });
    let current: EditorView | null = null;
    return [
      new Plugin({
        key: new PluginKey('liveMarkdownSyntaxRevealer'),
        view(view) {
          current = view;
          return { destroy: () => (current = null) };
        },
        props: {
          decorations: (state) => decorations(state, links, () => current),
          handleKeyDown(view, event) {
            if (event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return false;
            if (event.key !== 'ArrowRight' && event.key !== 'ArrowLeft') return false;
            const tr = stepOutOfMarks(view.state, event.key === 'ArrowRight' ? 'right' : 'left');
            if (!tr) return false;
            view.dispatch(tr);
            return true;
          },
        },
      }),
    ];
  },
});
