import type { Mark, Node as PmNode } from '@tiptap/pm/model';

/** What the inline writer needs of the writer's state. */
export interface InlineTarget {
  atBlockStart: boolean;
  text(text: string, escape?: boolean): void;
  render(node: PmNode, parent: PmNode, index: number): void;
  markString(mark: Mark, open: boolean, parent: PmNode, index: number): string;
  /** whether the mark's delimiters must not have white space just inside them */
  expels(mark: Mark): boolean;
  /** the text of a code span holding `text` */
  codeSpan(text: string): string;
  /** whether a link around exactly this text is written as the address in angle brackets */
  isPlainLink(mark: Mark, text: string): boolean;
  linkOpen(mark: Mark, plain: boolean): string;
  linkClose(mark: Mark, plain: boolean): string;
}

interface Item {
  node: PmNode;
  /** the node's index in its parent (a text node may be cut into several items) */
  index: number;
  marks: readonly Mark[];
  /** the item's part of a text node's text */
  text: string | null;
}

interface Open {
  mark: Mark;
  /** the last item the mark covers from where it opened */
  end: number;
  plainLink: boolean;
}

const isCode = (mark: Mark) => mark.type.name === 'code';
const hasCode = (item: Item) => item.marks.some(isCode);

/**
 * The inline items of a textblock: a hard break keeps only the marks that go on after it (a
 * delimiter just before a line end could not close), and white space at either end of an
 * emphasis run is taken out of it (delimiters next to white space neither open nor close).
 */
function itemsOf(parent: PmNode, target: InlineTarget): Item[] {
  const items: Item[] = [];
  parent.forEach((node, _offset, index) => {
    let marks = node.marks;
    if (node.type.name === 'hardBreak') {
      const next = index + 1 < parent.childCount ? parent.child(index + 1) : null;
      marks = marks.filter((m) => next && m.isInSet(next.marks) && (!next.isText || /\S/.test(next.text ?? '')));
    }
    items.push({ node, index, marks, text: node.isText ? (node.text ?? '') : null });
  });
  const without = (item: Item, mark: Mark): Item => ({ ...item, marks: mark.removeFromSet(item.marks) });
  for (let i = 0; i < items.length; i++) {
    for (const mark of items[i].marks) {
      if (!target.expels(mark) || (i > 0 && mark.isInSet(items[i - 1].marks))) continue;
      // the run of this mark begins here: its leading white space goes out of it
      let s = i;
      let e = i;
      while (e + 1 < items.length && mark.isInSet(items[e + 1].marks)) e++;
      while (s <= e && items[s].text !== null && !hasCode(items[s])) {
        const text = items[s].text!;
        const lead = /^\s*/.exec(text)![0].length;
        if (lead === 0) break;
        if (lead === text.length) {
          items[s] = without(items[s], mark);
          s++;
          continue;
        }
        items.splice(s, 1, { ...without(items[s], mark), text: text.slice(0, lead) }, { ...items[s], text: text.slice(lead) });
        s++;
        e++;
        break;
      }
      while (e >= s && items[e].text !== null && !hasCode(items[e])) {
        const text = items[e].text!;
        const trail = text.length - text.trimEnd().length;
        if (trail === 0) break;
        if (trail === text.length) {
          items[e] = without(items[e], mark);
          e--;
          continue;
        }
        items.splice(e, 1, { ...items[e], text: text.slice(0, text.length - trail) }, { ...without(items[e], mark), text: text.slice(text.length - trail) });
        break;
      }
    }
  }
  return items;
}

/**
 * Writes a textblock's inline content. Marks open in the order of how far they reach (the one
 * reaching furthest outermost), so that `**[a](x) [b](y)**` stays one bold run around two
 * links; inline code is always innermost, as its content cannot hold other marks (a code mark
 * open when another mark opens is closed and opened again inside it).
 */
export function writeInline(target: InlineTarget, parent: PmNode, fromBlockStart: boolean): void {
  target.atBlockStart = fromBlockStart;
  const items = itemsOf(parent, target);
  const stack: Open[] = [];
  const reach = (from: number, mark: Mark) => {
    let end = from;
    while (end + 1 < items.length && mark.isInSet(items[end + 1].marks)) end++;
    return end;
  };
  const close = (downTo: number, index: number) => {
    while (stack.length > downTo) {
      const { mark, plainLink } = stack.pop()!;
      // a code span is written whole, with its text
      if (isCode(mark)) continue;
      target.text(mark.type.name === 'link' ? target.linkClose(mark, plainLink) : target.markString(mark, false, parent, index), false);
    }
  };

  items.forEach((item, i) => {
    const { marks } = item;
    const stale = stack.findIndex((open) => !open.mark.isInSet(marks));
    if (stale >= 0) close(stale, item.index);
    let toOpen = marks.filter((m) => !stack.some((open) => open.mark.eq(m)));
    const top = stack[stack.length - 1];
    if (toOpen.length && top && isCode(top.mark)) {
      close(stack.length - 1, item.index);
      toOpen = marks.filter((m) => !stack.some((open) => open.mark.eq(m)));
    }
    const ends = new Map(toOpen.map((m) => [m, reach(i, m)]));
    // reaching as far, a link goes inside emphasis (`**[a](x)**`), code innermost
    const depth = (m: Mark) => (isCode(m) ? 2 : m.type.name === 'link' ? 1 : 0);
    toOpen.sort((a, b) => Number(isCode(a)) - Number(isCode(b)) || ends.get(b)! - ends.get(a)! || depth(a) - depth(b));
    for (const mark of toOpen) {
      const end = ends.get(mark)!;
      const plainLink =
        mark.type.name === 'link' && end === i && marks.length === 1 && item.text !== null && target.isPlainLink(mark, item.text);
      stack.push({ mark, end, plainLink });
      if (isCode(mark)) continue;
      target.text(mark.type.name === 'link' ? target.linkOpen(mark, plainLink) : target.markString(mark, true, parent, item.index), false);
      target.atBlockStart = false;
    }

    const inner = stack[stack.length - 1];
    if (item.text === null) target.render(item.node, parent, item.index);
    else if (inner && isCode(inner.mark)) target.text(target.codeSpan(item.text), false);
    else if (inner?.plainLink) target.text(item.text, false);
    else target.text(item.text, true);
    if (item.text !== null && item.text !== '') target.atBlockStart = false;
    if (inner && isCode(inner.mark) && item.text !== null) {
      // the code span is written whole: it ends here
      close(stack.length - 1, item.index + 1);
    }
  });
  close(0, parent.childCount);
}
