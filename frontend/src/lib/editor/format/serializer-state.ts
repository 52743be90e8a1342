import type { Mark, Node as PmNode } from '@tiptap/pm/model';
import { MarkdownSerializerState } from 'prosemirror-markdown';
import type { MdInlineStateConstructor } from './markdown-it-types';
import { isTopLevel } from './html-block';
import { EMPHASIS_HTML, EmphasisPairs, resolveEmphasis } from './emphasis-delimiters';
import { writeInline, type InlineTarget } from './inline-writer';
import { codeSpan, isPlainLink, linkClose, linkOpen } from './markdown-writers';
import { escapeMarkdownText, protectTrailingSpace } from './text-escape';

type NodeWriter = (state: KestryMarkdownState, node: PmNode, parent: PmNode, index: number) => void;
type MarkWriter = Record<string, unknown>;

/** What the current line holds before its own content: quote markers, list markers, a heading marker. */
const LINE_PREFIX = /^(?:[ ]*(?:>[ ]?|(?:[-+*]|\d{1,9}[.)])[ ]+(?:\[[ xX]\][ ])?))*[ ]*(?:#{1,6}[ ]+)?$/;

// The state's constructor is internal to prosemirror-markdown's typings; it takes the writers
// and the options.
const BaseState = MarkdownSerializerState as unknown as new (
  nodes: unknown,
  marks: unknown,
  options: { hardBreakNodeName: string },
) => MarkdownSerializerState;

/**
 * The writer's state: prosemirror-markdown's, with emphasis delimiters written where CommonMark
 * accepts them (see `resolveEmphasis`), and with our escaping.
 */
export class KestryMarkdownState extends BaseState implements InlineTarget {
  declare out: string;
  declare delim: string;
  declare atBlockStart: boolean;
  declare closed: PmNode | null;

  /** set while a pipe table row is written */
  inTable = false;
  /** the emphasis of the inline content being written, each open one's pair on the stack */
  private emphasis = new EmphasisPairs();
  private readonly InlineState: MdInlineStateConstructor;

  constructor(
    nodes: Record<string, NodeWriter>,
    marks: Record<string, MarkWriter>,
    InlineState: MdInlineStateConstructor,
  ) {
    super(nodes, marks, { hardBreakNodeName: 'hardBreak' });
    this.InlineState = InlineState;
  }

  /** Whether nothing but container prefixes stands before the write position on this line. */
  atLineStart(): boolean {
    const line = this.out.slice(this.out.lastIndexOf('\n') + 1);
    return LINE_PREFIX.test(line);
  }

  override esc(str: string, startOfLine = false): string {
    return escapeMarkdownText(str, { startOfLine: startOfLine || this.atLineStart(), inTable: this.inTable });
  }

  override renderInline(parent: PmNode, fromBlockStart = true): void {
    const before = this.out.length;
    const outer = this.emphasis;
    this.emphasis = new EmphasisPairs(parent.textContent);
    try {
      writeInline(this, parent, fromBlockStart);
      if (this.emphasis.used) {
        this.out = this.out.slice(0, before) + resolveEmphasis(this.out.slice(before), this.emphasis, this.InlineState);
      }
    } finally {
      this.emphasis = outer;
    }
    if (this.out.length > before && !this.atLineStart()) this.out = protectTrailingSpace(this.out);
  }

  /**
   * Lists are separated from a list of the same type by one blank line like any block (the
   * next list's other marker keeps them apart); a second blank line would read as an empty
   * paragraph.
   */
  override renderList(node: PmNode, delim: string, firstDelim: (index: number) => string): void {
    const self = this as unknown as { inTightList: boolean; flushClose(size?: number): void };
    if (this.closed && this.closed.type === node.type) self.flushClose(2);
    else if (self.inTightList) self.flushClose(1);
    const tight = typeof node.attrs.tight !== 'undefined' ? Boolean(node.attrs.tight) : false;
    const previous = self.inTightList;
    self.inTightList = tight;
    node.forEach((child, _offset, i) => {
      if (i && tight) self.flushClose(1);
      this.wrapBlock(delim, firstDelim(i), node, () => this.render(child, node, i));
    });
    self.inTightList = previous;
  }

  /** The block about to be written and its parent, so a tight list item can join it to the block before. */
  private upcoming: PmNode | null = null;
  private upcomingParent: PmNode | null = null;

  /**
   * In a tight list the blocks of one item follow each other without a blank line where the
   * reader allows it (a blank line would make the list loose on reload). A paragraph after a
   * paragraph needs one, and a rule after a paragraph would read as a heading underline.
   */
  flushClose(size = 2): void {
    const self = this as unknown as { inTightList: boolean };
    const inItem = ['listItem', 'taskItem'].includes(this.upcomingParent?.type?.name ?? '');
    const joinable = inItem && this.upcoming && !['paragraph', 'horizontalRule'].includes(this.upcoming.type.name);
    const base = MarkdownSerializerState.prototype as unknown as { flushClose(this: unknown, size: number): void };
    base.flushClose.call(this, size === 2 && self.inTightList && joinable ? 1 : size);
  }

  /**
   * Finished lines of earlier top-level blocks. Keeping `out` to the block being written keeps
   * every look at it (line starts, delimiters, a table to take back) short on large notes.
   */
  private finished: string[] = [];

  private commitFinishedLines(): void {
    const cut = this.out.lastIndexOf('\n') + 1;
    if (cut === 0) return;
    this.finished.push(this.out.slice(0, cut));
    this.out = this.out.slice(cut);
  }

  /** The whole text written. */
  written(): string {
    return this.finished.join('') + this.out;
  }

  override render(node: PmNode, parent: PmNode, index: number): void {
    if (isTopLevel(parent)) this.commitFinishedLines();
    if (node.isBlock) {
      this.upcoming = node;
      this.upcomingParent = parent;
    }
    super.render(node, parent, index);
  }

  private markInfo(mark: Mark): { expelEnclosingWhitespace?: boolean; open: unknown } | undefined {
    return (this as unknown as { marks: Record<string, { expelEnclosingWhitespace?: boolean; open: unknown }> }).marks[mark.type.name];
  }

  expels(mark: Mark): boolean {
    return Boolean(this.markInfo(mark)?.expelEnclosingWhitespace);
  }

  codeSpan = codeSpan;
  isPlainLink = isPlainLink;
  linkOpen = (_mark: Mark, plain: boolean) => linkOpen(plain);
  linkClose = linkClose;

  override markString(mark: Mark, open: boolean, parent: PmNode, index: number): string {
    const info = this.markInfo(mark);
    const html = EMPHASIS_HTML[mark.type.name];
    if (info?.expelEnclosingWhitespace && html && typeof info.open === 'string') {
      const placeholder = open ? this.emphasis.open(info.open, html) : this.emphasis.close();
      if (placeholder !== null) return placeholder;
    }
    return super.markString(mark, open, parent, index);
  }
}
