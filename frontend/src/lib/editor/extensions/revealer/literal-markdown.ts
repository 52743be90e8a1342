import type { Node as PmNode } from '@tiptap/pm/model';
import { Decoration } from '@tiptap/pm/view';

/**
 * Markdown typed as text: marker pattern, a string every match holds (most texts hold none, and
 * looking for it is much cheaper than running the pattern), marker lengths and the style shown
 * while editing inside.
 */
const PATTERNS: ReadonlyArray<{ re: RegExp; holds: string; open: number; close: number; style: string }> = [
  { re: /\*\*(?=\S)([^*\n]*?\S)\*\*/g, holds: '**', open: 2, close: 2, style: 'font-weight: bold' },
  { re: /__(?=\S)([^_\n]*?\S)__/g, holds: '__', open: 2, close: 2, style: 'font-weight: bold' },
  { re: /(?<![*])\*(?![*\s])([^*\n]*?[^*\s])\*(?![*])/g, holds: '*', open: 1, close: 1, style: 'font-style: italic' },
  { re: /(?<![_\w])_(?![_\s])([^_\n]*?[^_\s])_(?![_\w])/g, holds: '_', open: 1, close: 1, style: 'font-style: italic' },
  { re: /~~(?=\S)([^~\n]*?\S)~~/g, holds: '~~', open: 2, close: 2, style: 'text-decoration: line-through' },
  { re: /`([^`\n]+)`/g, holds: '`', open: 1, close: 1, style: 'font-family: monospace' },
  { re: /<u>([^\n]*?)<\/u>/gi, holds: '<', open: 3, close: 4, style: 'text-decoration: underline' },
];

const TRIGGER = /[*_~`<#]|\[\[/;

/**
 * Literal Markdown inside a text block is dressed: its markers are hidden, except while the
 * selection lies inside the match, when they are shown styled. Each text node is read alone
 * (a match never spans formatted and plain text). The decorations are added to `out`.
 */
export function literalMarkdownDecorations(block: PmNode, start: number, selFrom: number, selTo: number, out: Decoration[]): void {
  block.forEach((child, offset) => {
    if (child.isText && TRIGGER.test(child.text ?? '')) {
      decorate(child.text ?? '', start + offset, block.type.name === 'heading' && offset === 0, selFrom, selTo, out);
    }
  });
}

function decorate(text: string, base: number, heading: boolean, selFrom: number, selTo: number, out: Decoration[]): void {
  if (heading) {
    const m = /^#+\s*/.exec(text);
    if (m) out.push(Decoration.inline(base, base + m[0].length, { class: 'cm-formatting-hidden' }));
  }
  for (const { re, holds, open, close, style } of PATTERNS) {
    if (!text.includes(holds)) continue;
    re.lastIndex = 0;
    for (let m = re.exec(text); m; m = re.exec(text)) {
      const from = base + m.index;
      const to = from + m[0].length;
      const editing = selFrom >= from && selTo <= to;
      const marker = editing ? { class: 'cm-formatting-visible', style } : { class: 'cm-formatting-hidden' };
      out.push(Decoration.inline(from, from + open, marker));
      out.push(Decoration.inline(from + open, to - close, { style }));
      out.push(Decoration.inline(to - close, to, marker));
    }
  }
}
