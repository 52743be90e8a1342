import { Fragment, Mark, type Attrs, type Node as PmNode, type NodeType, type Schema } from '@tiptap/pm/model';
import { Unsupported, type AttrPairs, type ChildSpec, type ElementRules } from './element-rules';
import { LAYOUT_BREAK } from './reader-document';
import { encodeAttrText } from './uri-text';
import { INLINE_IMAGE_TYPE } from '../schema/inline-image';
import { RAW_HTML_BLOCK, RAW_HTML_INLINE } from '../schema/raw-html';

/** A markdown-it token, as far as the reader reads it. */
export interface BlockToken {
  type: string;
  tag: string;
  nesting: number;
  level: number;
  content: string;
  info: string;
  hidden: boolean;
  attrs: Array<[string, string]> | null;
  children: BlockToken[] | null;
}

export interface TokenMarkdown {
  options: { langPrefix: string };
  utils: { unescapeAll(text: string): string };
}

const NOT_WHITESPACE = /[^ \t\r\n\f]/;

/** What a block's HTML would hold that elements around it read: a paragraph, a `<div>`. */
interface Holds {
  p: boolean;
  div: boolean;
}

/** The index of the token closing the one at `open` (itself for a token without content). */
export function closingIndex(tokens: readonly BlockToken[], open: number): number {
  const token = tokens[open];
  if (token.nesting !== 1) return open;
  for (let i = open + 1; i < tokens.length; i++) if (tokens[i].level === token.level) return i;
  throw new Unsupported('an unclosed token');
}

/**
 * The document nodes for Markdown blocks, built from markdown-it's tokens the way ProseMirror
 * reads the HTML those tokens render to, after tiptap-markdown's and the note format's clean-up
 * of that HTML: each element's attributes come from the schema's own rules (`ElementRules`),
 * text follows the same white-space steps (soft breaks as spaces, white space before the text of
 * a paragraph the reader has to supply dropped, empty text dropped, neighbours joined). Anything
 * this does not know to read the same way throws `Unsupported`, and its block is read as HTML.
 */
export class TokenReader {
  private readonly nodes: Schema['nodes'];

  constructor(
    private readonly schema: Schema,
    private readonly rules: ElementRules,
    private readonly md: TokenMarkdown,
  ) {
    this.nodes = schema.nodes;
  }

  /** The nodes of the block `tokens[open..close]`. */
  block(tokens: readonly BlockToken[], open: number, close: number, holds: Holds = { p: false, div: false }): PmNode[] {
    const token = tokens[open];
    switch (token.type) {
      case 'paragraph_open':
      case 'heading_open': {
        if (token.hidden || close !== open + 2 || tokens[open + 1].type !== 'inline') throw new Unsupported('a textblock');
        if (token.type === 'paragraph_open') holds.p = true;
        const type = token.type === 'paragraph_open' ? this.nodes.paragraph : this.nodes.heading;
        const attrs = this.rules.nodeAttrs(type, token.tag, token.attrs);
        return [this.make(type, attrs, this.inline(tokens[open + 1].children ?? [], type, false))];
      }
      case 'blockquote_open': {
        const attrs = this.rules.nodeAttrs(this.nodes.blockquote, 'blockquote', token.attrs);
        return [this.make(this.nodes.blockquote, attrs, this.sequence(tokens, open + 1, close, holds))];
      }
      case 'bullet_list_open':
      case 'ordered_list_open':
        return this.list(tokens, open, close, holds);
      case 'fence':
      case 'code_block':
        return [this.code(token)];
      case 'hr':
        return [this.make(this.nodes.horizontalRule, this.rules.nodeAttrs(this.nodes.horizontalRule, 'hr', token.attrs), [])];
      case 'table_open':
        return [this.table(tokens, open, close)];
      case 'kestry_raw_html_block': {
        const type = this.nodes.rawHtmlBlock;
        if (!type) throw new Unsupported(token.type);
        const attrs = this.rules.nodeAttrs(type, 'pre', [['data-type', RAW_HTML_BLOCK], ['class', 'kestry-raw-html']]);
        return [this.make(type, attrs, token.content ? [this.schema.text(token.content)] : [])];
      }
      case 'kestry_math_block': {
        holds.div = true;
        return [this.make(this.nodes.mathBlock, this.mathAttrs(this.nodes.mathBlock, 'div', 'math-block', token.content), [])];
      }
      default:
        throw new Unsupported(token.type);
    }
  }

  /** The blocks of `tokens[from..to)`, one level. */
  private sequence(tokens: readonly BlockToken[], from: number, to: number, holds: Holds): PmNode[] {
    const out: PmNode[] = [];
    for (let i = from; i < to; ) {
      const close = closingIndex(tokens, i);
      out.push(...this.block(tokens, i, close, holds));
      i = close + 1;
    }
    return out;
  }

  /** A node as ProseMirror closes it: its content as read, then whatever the content needs. */
  private make(type: NodeType, attrs: Attrs | null, content: readonly PmNode[]): PmNode {
    const fragment = Fragment.fromArray(content as PmNode[]);
    const after = type.contentMatch.matchFragment(fragment)?.fillBefore(Fragment.empty, true);
    if (!after) throw new Unsupported(`content of ${type.name}`);
    return type.create(attrs, fragment.append(after));
  }

  private code(token: BlockToken): PmNode {
    const type = this.nodes.codeBlock;
    let className: AttrPairs | null = null;
    if (token.type === 'fence' && token.info) {
      const language = this.md.utils.unescapeAll(token.info).trim().split(/(\s+)/g)[0];
      if (language) className = [['class', this.md.options.langPrefix + language]];
    }
    if (token.attrs) throw new Unsupported('code with attributes');
    const attrs = this.rules.nodeAttrs(type, 'pre', null, [['code', className]]);
    const text = LAYOUT_BREAK.test(token.content) ? '' : token.content.replace(/\r\n?/g, '\n');
    return this.make(type, attrs, text ? [this.schema.text(text)] : []);
  }

  private mathAttrs(type: NodeType, tag: string, dataType: string, latex: string): Attrs | null {
    const rule = this.rules.cached(tag, [
      ['data-type', dataType],
      ['data-latex', encodeAttrText(latex.trim())],
    ]);
    if (rule?.node !== type) throw new Unsupported(dataType);
    return rule.attrs;
  }

  private table(tokens: readonly BlockToken[], open: number, close: number): PmNode {
    const { table, tableRow, tableCell, tableHeader } = this.nodes;
    const rows: PmNode[] = [];
    let cells: PmNode[] = [];
    for (let i = open + 1; i < close; i++) {
      const token = tokens[i];
      switch (token.type) {
        case 'thead_open':
        case 'thead_close':
        case 'tbody_open':
        case 'tbody_close':
        case 'tr_open':
          break;
        case 'tr_close':
          rows.push(this.make(tableRow, this.rules.nodeAttrs(tableRow, 'tr', null), cells));
          cells = [];
          break;
        case 'th_open':
        case 'td_open': {
          const type = token.type === 'th_open' ? tableHeader : tableCell;
          if (tokens[i + 1]?.type !== 'inline' || tokens[i + 2]?.nesting !== -1) throw new Unsupported('a cell');
          const attrs = this.rules.nodeAttrs(type, token.tag, token.attrs);
          cells.push(this.make(type, attrs, this.implied(tokens[i + 1].children ?? [])));
          i += 2;
          break;
        }
        default:
          throw new Unsupported(token.type);
      }
    }
    return this.make(table, this.rules.nodeAttrs(table, 'table', tokens[open].attrs), rows);
  }

  /**
   * A list, split where it mixes task items and plain items (as `splitMixedTaskLists` does):
   * task items make task lists, the others bullet lists; each run is tight when its HTML holds
   * no paragraph.
   */
  private list(tokens: readonly BlockToken[], open: number, close: number, holds: Holds): PmNode[] {
    const token = tokens[open];
    const items: Array<{ node: PmNode; task: boolean; holds: Holds }> = [];
    for (let i = open + 1; i < close; ) {
      const end = closingIndex(tokens, i);
      if (tokens[i].type !== 'list_item_open') throw new Unsupported(tokens[i].type);
      items.push(this.item(tokens, i, end));
      i = end + 1;
    }
    const marked = token.attrs?.some(([k, v]) => k === 'class' && v === 'contains-task-list') ?? false;
    if (token.type === 'ordered_list_open' && marked) throw new Unsupported('task items in an ordered list');
    const runs: Array<typeof items> = [];
    for (const item of items) {
      const last = runs[runs.length - 1];
      if (last && marked && last[0].task === item.task) last.push(item);
      else if (last && !marked) last.push(item);
      else runs.push([item]);
    }
    return runs.map((run) => {
      const loose = run.some((item) => item.holds.p);
      holds.p ||= loose;
      holds.div ||= run.some((item) => item.holds.div);
      const children: ChildSpec[] = loose ? [['p', null]] : [];
      let type: NodeType;
      let attrs: Attrs | null;
      if (token.type === 'ordered_list_open') {
        type = this.nodes.orderedList;
        attrs = this.rules.nodeAttrs(type, 'ol', token.attrs, children);
      } else if (run[0].task) {
        type = this.nodes.taskList;
        const taskAttrs: AttrPairs = [
          ['class', 'contains-task-list'],
          ['data-type', 'taskList'],
        ];
        attrs = this.rules.nodeAttrs(type, 'ul', taskAttrs, children);
      } else {
        type = this.nodes.bulletList;
        attrs = this.rules.nodeAttrs(type, 'ul', marked ? null : token.attrs, children);
      }
      return this.make(
        type,
        attrs,
        run.map((item) => item.node),
      );
    });
  }

  private item(tokens: readonly BlockToken[], open: number, close: number): { node: PmNode; task: boolean; holds: Holds } {
    const token = tokens[open];
    const holds: Holds = { p: false, div: false };
    const task = token.attrs?.some(([k, v]) => k === 'class' && v === 'task-list-item') ?? false;
    if (token.attrs && !task) throw new Unsupported('a list item with attributes');
    let checked = false;
    let first: BlockToken[] | null = null;
    if (task) {
      const children = tokens[open + 2]?.children ?? [];
      const [box, text] = children;
      if (tokens[open + 1].type !== 'paragraph_open' || box?.type !== 'html_inline' || text?.type !== 'text' || !text.content.startsWith(' ')) {
        throw new Unsupported('a task item');
      }
      checked = box.content.includes(' checked=""');
      // the task reader leaves the space after "[ ]" in front of the text, and it goes
      first = [{ ...text, content: text.content.slice(1) }, ...children.slice(2)];
    }

    const content: PmNode[] = [];
    let afterRun = false;
    for (let i = open + 1; i < close; ) {
      const end = closingIndex(tokens, i);
      const child = tokens[i];
      const inline = i === open + 1 && first ? first : tokens[i + 1]?.children ?? [];
      if (child.type === 'paragraph_open' && child.hidden) {
        if (afterRun || end !== i + 2) throw new Unsupported('paragraphs without a block between');
        const paragraph = this.implied(inline);
        content.push(...paragraph);
        afterRun = true;
      } else if (child.type === 'paragraph_open' && first && i === open + 1) {
        holds.p = true;
        const attrs = this.rules.nodeAttrs(this.nodes.paragraph, 'p', child.attrs);
        content.push(this.make(this.nodes.paragraph, attrs, this.inline(inline, this.nodes.paragraph, false)));
        afterRun = false;
      } else {
        content.push(...this.block(tokens, i, end, holds));
        afterRun = false;
      }
      i = end + 1;
    }
    // an item opening with a block is given an empty paragraph first (`implyItemParagraphs`)
    if (content.length && content[0].type !== this.nodes.paragraph) content.unshift(this.nodes.paragraph.create());
    if (task && holds.div) throw new Unsupported('a task item holding a <div>');

    const type = task ? this.nodes.taskItem : this.nodes.listItem;
    const attrs = task
      ? this.rules.nodeAttrs(type, 'li', [
          ['class', 'task-list-item'],
          ['data-type', 'taskItem'],
          ['data-checked', String(checked)],
        ])
      : this.rules.nodeAttrs(type, 'li', null);
    return { node: this.make(type, attrs, content), task, holds };
  }

  /** Inline content standing in a block that holds blocks: the paragraph the reader supplies. */
  private implied(children: readonly BlockToken[]): PmNode[] {
    const paragraph = this.nodes.paragraph;
    const inline = this.inline(children, paragraph, true);
    return inline.length ? [paragraph.create(null, Fragment.fromArray(inline))] : [];
  }

  /**
   * Inline nodes of `parent` from inline tokens. Consecutive text and soft breaks are one DOM
   * text node; where the paragraph is supplied by the reader (`implied`), such a node of white
   * space alone is dropped until the paragraph has begun.
   */
  private inline(children: readonly BlockToken[], parent: NodeType, implied: boolean): PmNode[] {
    const out: PmNode[] = [];
    const marks: Array<Mark | null> = [];
    // the elements open around the text: Markdown's and inline HTML's, which must nest
    const open: string[] = [];
    let inLeaf = false;
    let text = '';
    let begun = !implied;

    const marksHere = (extra: Mark | null = null): readonly Mark[] => {
      let set: readonly Mark[] = Mark.none;
      for (const mark of marks) if (mark && parent.allowsMarkType(mark.type)) set = mark.addToSet(set);
      if (extra && parent.allowsMarkType(extra.type)) set = extra.addToSet(set);
      return set;
    };
    const emitText = (value: string, extra: Mark | null = null) => {
      if (value === '') return;
      if (!begun && !NOT_WHITESPACE.test(value)) return;
      begun = true;
      out.push(this.schema.text(value.replace(/\n/g, ' '), marksHere(extra)));
    };
    const flush = () => {
      emitText(text);
      text = '';
    };
    const emitNode = (type: NodeType, attrs: Attrs | null) => {
      flush();
      begun = true;
      out.push(type.create(attrs, null, marksHere()));
    };

    for (const token of children) {
      if (inLeaf && token.type !== 'html_inline') throw new Unsupported('content in an inline node\'s element');
      switch (token.type) {
        case 'text':
          if (/[\r\n]/.test(token.content)) throw new Unsupported('a line break in text');
          text += token.content;
          break;
        case 'softbreak':
          text += '\n';
          break;
        case 'hardbreak':
          emitNode(this.nodes.hardBreak, this.rules.nodeAttrs(this.nodes.hardBreak, 'br', null));
          break;
        case 'strong_open':
        case 'em_open':
        case 's_open':
        case 'link_open':
          flush();
          marks.push(this.rules.markOf(token.tag, token.attrs));
          open.push(token.tag);
          break;
        case 'strong_close':
        case 'em_close':
        case 's_close':
        case 'link_close':
          flush();
          if (open.pop() !== token.tag) throw new Unsupported('crossing elements');
          marks.pop();
          break;
        case 'html_inline': {
          flush();
          const element = this.rules.inlineHtml(token.content);
          if (element.closes) {
            if (open.pop() !== element.closes) throw new Unsupported('crossing elements');
            if (inLeaf) inLeaf = false;
            else marks.pop();
          } else if (inLeaf) {
            throw new Unsupported('content in an inline node\'s element');
          } else if (element.node) {
            emitNode(element.node, element.attrs ?? null);
            open.push(element.opens!);
            inLeaf = true;
          } else {
            marks.push(element.mark ?? null);
            open.push(element.opens!);
          }
          break;
        }
        case 'code_inline':
          flush();
          if (/\r/.test(token.content)) throw new Unsupported('a line break in code');
          emitText(token.content, this.rules.markOf('code', token.attrs));
          break;
        case 'kestry_raw_html_inline': {
          const type = this.nodes.rawHtmlInline;
          if (!type) throw new Unsupported(token.type);
          emitNode(type, this.rules.nodeAttrs(type, 'span', [['data-type', RAW_HTML_INLINE], ['data-html', token.content]]));
          break;
        }
        case 'image': {
          const inlineImage = this.nodes.inlineImage;
          // an image block is read with its paragraph, as HTML
          if (!inlineImage || !token.attrs?.some(([k, v]) => k === 'data-type' && v === INLINE_IMAGE_TYPE)) throw new Unsupported('an image');
          emitNode(inlineImage, this.rules.nodeAttrs(inlineImage, 'img', token.attrs));
          break;
        }
        case 'kestry_math_inline':
          emitNode(this.nodes.mathInline, this.mathAttrs(this.nodes.mathInline, 'span', 'math-inline', token.content));
          break;
        default:
          throw new Unsupported(token.type);
      }
    }
    flush();
    if (open.length) throw new Unsupported('an element left open');
    return out;
  }
}
