import type { Node as PmNode } from '@tiptap/pm/model';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { Decoration, type DecorationSet } from '@tiptap/pm/view';
import type { createLowlight } from 'lowlight';
import { decorateAll, redecorateChanged } from '../changed-blocks';
import { LruCache } from '../lru-cache';

type Lowlight = ReturnType<typeof createLowlight>;
interface HastNode {
  type: string;
  value?: string;
  properties?: { className?: string[] };
  children?: HastNode[];
}

/** A highlighted run of a code text: its offsets and classes. */
type Run = [from: number, to: number, classes: string];

function runsOf(nodes: HastNode[], classes: string[], at: { offset: number }, out: Run[]): void {
  for (const node of nodes) {
    const own = [...classes, ...(node.properties?.className ?? [])];
    if (node.children) {
      runsOf(node.children, own, at, out);
      continue;
    }
    const to = at.offset + (node.value ?? '').length;
    if (own.length) out.push([at.offset, to, own.join(' ')]);
    at.offset = to;
  }
}

/**
 * The highlighting of code blocks. A block is highlighted again only when a change reaches
 * it (the others' highlighting follows the edit), and the same code in the same language is
 * highlighted once.
 */
export function codeHighlightPlugin(name: string, lowlight: Lowlight): Plugin<DecorationSet> {
  const highlighted = new LruCache<string, Run[]>(500);
  const runs = (language: string | null, text: string) =>
    highlighted.through(`${language ?? ''}\n${text}`, () => {
      const tree = language && lowlight.registered(language) ? lowlight.highlight(language, text) : lowlight.highlightAuto(text);
      const out: Run[] = [];
      runsOf(tree.children as HastNode[], [], { offset: 0 }, out);
      return out;
    });
  const decorationsOf = (node: PmNode, pos: number) =>
    runs((node.attrs.language as string | null) || null, node.textContent).map(([from, to, classes]) =>
      Decoration.inline(pos + 1 + from, pos + 1 + to, { class: classes }),
    );

  return new Plugin<DecorationSet>({
    key: new PluginKey('codeHighlight'),
    state: {
      init: (_, { doc }) => decorateAll(doc, name, decorationsOf),
      apply: (tr, set) => redecorateChanged(tr, set, name, decorationsOf),
    },
    props: {
      decorations(state) {
        return this.getState(state);
      },
    },
  });
}
