import { Extension } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, type EditorState, type Transaction } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { MANY_CHANGED, changedRanges, rewritesMost } from '../../changed-blocks';
import { safeColour } from '../../format/style-values';
import { hashedTagColor } from '$lib/tags/tag-records';
import { literalMarkdownDecorations } from './literal-markdown';
import { holdsCode, markSyntaxDecorations, stepOutOfMarks } from './mark-syntax';
import { LinkDecorator, type LinkContext } from './wikilinks-and-tags';

export type SyntaxRevealerOptions = LinkContext;

/**
 * The decorations of one text block (typed Markdown, links and tags, and the marks' syntax at
 * the selection), added to `out`: a large note has thousands of blocks, most without any.
 */
function blockDecorations(state: EditorState, block: PmNode, pos: number, links: LinkDecorator, out: Decoration[] = []): Decoration[] {
  const { from, to, $from } = state.selection;
  literalMarkdownDecorations(block, pos + 1, from, to, out);
  links.decorations(block, pos + 1, from, to, out);
  if ($from.depth > 0 && $from.before() === pos) out.push(...markSyntaxDecorations(state));
  return out;
}

function allDecorations(state: EditorState, links: LinkDecorator): DecorationSet {
  const found: Decoration[] = [];
  state.doc.descendants((node, pos) => {
    if (!node.isTextblock) return true;
    if (!holdsCode(node)) blockDecorations(state, node, pos, links, found);
    return false;
  });
  return DecorationSet.create(state.doc, found);
}

/** The text blocks whose decorations a transaction can change: those it wrote, and those of the old and new selection. */
function touchedBlocks(tr: Transaction, old: EditorState): Map<number, PmNode> {
  const blocks = new Map<number, PmNode>();
  const { doc } = tr;
  const blockAt = (at: number) => {
    const $at = doc.resolve(at);
    if ($at.depth > 0 && $at.parent.isTextblock) blocks.set($at.before(), $at.parent);
  };
  for (const at of [old.selection.from, old.selection.to]) blockAt(tr.mapping.map(at));
  blockAt(tr.selection.from);
  blockAt(tr.selection.to);
  if (tr.docChanged) {
    for (const [from, to] of changedRanges(tr)) {
      doc.nodesBetween(Math.max(0, from), Math.min(doc.content.size, to), (node, pos) => {
        if (node.isTextblock) blocks.set(pos, node);
        return !node.isTextblock;
      });
    }
  }
  return blocks;
}

interface RevealerState {
  set: DecorationSet;
  /** what the link decorations were made with: when it changes, all are made again */
  context: string;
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
      // a tag colour goes into a style attribute: only a colour may, else the name's own
      findTag: (name) => {
        const tag = options.findTag?.(name) ?? null;
        return tag ? { color: safeColour(tag.color) ?? hashedTagColor(name) } : null;
      },
    });
    const context = () => [options.pageCacheKey?.(), options.tagCacheKey?.(), options.activePath?.()].join('\n');
    const key = new PluginKey<RevealerState>('liveMarkdownSyntaxRevealer');
    return [
      new Plugin<RevealerState>({
        key,
        // only the blocks a transaction reaches are decorated again
        state: {
          init: (_, state) => ({ set: allDecorations(state, links), context: context() }),
          apply(tr, value, old, state) {
            const now = context();
            if (now !== value.context) return { set: allDecorations(state, links), context: now };
            if (!tr.docChanged && tr.selection.eq(old.selection)) return value;
            if (tr.docChanged && rewritesMost(tr)) return { set: allDecorations(state, links), context: now };
            const touched = touchedBlocks(tr, old);
            if (touched.size > MANY_CHANGED) return { set: allDecorations(state, links), context: now };
            let set = value.set.map(tr.mapping, tr.doc);
            for (const [pos, block] of touched) {
              set = set.remove(set.find(pos + 1, pos + block.nodeSize - 1));
              if (!holdsCode(block)) set = set.add(tr.doc, blockDecorations(state, block, pos, links));
            }
            return { set, context: now };
          },
        },
        props: {
          decorations: (state) => key.getState(state)?.set,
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
