import type { Mark, Node as PmNode } from '@tiptap/pm/model';
import { isTopLevel, writeHtmlBlock } from './html-block';
import type { KestryMarkdownState } from './serializer-state';
import { protectTrailingSpace } from './text-escape';
import { writeTable } from './table-writer';

type Writer = (state: KestryMarkdownState, node: PmNode, parent: PmNode, index: number) => void;

const indented = (node: PmNode) => Number(node.attrs.indent ?? 0) > 0;

function paragraph(state: KestryMarkdownState, node: PmNode, parent: PmNode) {
  if (indented(node)) return writeHtmlBlock(state, node, parent, true);
  if (node.childCount === 0) {
    const onlyBlock = isTopLevel(parent) && parent.childCount === 1;
    if (!onlyBlock) state.write('<p></p>');
    state.closeBlock(node);
    return;
  }
  state.renderInline(node);
  state.closeBlock(node);
}

function heading(state: KestryMarkdownState, node: PmNode, parent: PmNode) {
  if (indented(node)) return writeHtmlBlock(state, node, parent, true);
  state.write('#'.repeat(node.attrs.level) + ' ');
  const start = state.out.length;
  state.renderInline(node, false);
  // a trailing run of "#" after a space would be read as the heading's closing sequence
  const content = state.out.slice(start);
  const closing = /(^|[ \t])(#+)$/.exec(content);
  if (closing) {
    const at = start + closing.index + closing[1].length;
    state.out = state.out.slice(0, at) + '\\' + state.out.slice(at);
  }
  state.closeBlock(node);
}

function blockquote(state: KestryMarkdownState, node: PmNode, parent: PmNode) {
  if (indented(node)) return writeHtmlBlock(state, node, parent, true);
  state.wrapBlock('> ', null, node, () => state.renderContent(node));
}

function codeBlock(state: KestryMarkdownState, node: PmNode) {
  const code = node.textContent;
  // the fence must be longer than any backtick run in the code, or a line of the code would close it
  const longest = Math.max(2, ...(code.match(/`{3,}/g) ?? []).map((run) => run.length));
  const fence = '`'.repeat(longest + 1);
  const language = typeof node.attrs.language === 'string' && /^[^\s`]+$/.test(node.attrs.language) ? node.attrs.language : '';
  state.write(fence + language + '\n');
  state.text(code, false);
  state.write('\n');
  state.write(fence);
  state.closeBlock(node);
}

/**
 * A hard break is a backslash at the end of its line. Where a backslash cannot carry it (in a
 * heading or a table row, which end at the line's end, and at the end of the block, where a
 * backslash is a backslash) it is written as the element.
 */
function hardBreak(state: KestryMarkdownState, node: PmNode, parent: PmNode, index: number) {
  let last = true;
  for (let i = index + 1; i < parent.childCount && last; i++) if (parent.child(i).type !== node.type) last = false;
  if (last || state.inTable || parent.type.name === 'heading') {
    state.write('<br>');
    return;
  }
  state.out = protectTrailingSpace(state.out);
  state.write('\\\n');
}

function text(state: KestryMarkdownState, node: PmNode) {
  state.text(node.text ?? '');
}

/**
 * An item opening with an empty paragraph and then a block writes that block on the marker's
 * line (`- ```js`), as it was read; an empty item is its marker alone.
 */
function listItem(state: KestryMarkdownState, node: PmNode) {
  const first = node.firstChild;
  const opensEmpty = first?.type.name === 'paragraph' && first.childCount === 0 && !indented(first);
  if (!opensEmpty) return state.renderContent(node);
  if (node.childCount === 1) {
    // the marker's trailing space goes: an item line is its marker alone
    state.out = state.out.replace(/[ ]+$/, '');
    state.closeBlock(first);
    return;
  }
  node.forEach((child, _offset, i) => {
    if (i > 0) state.render(child, node, i);
  });
}

const BULLET_LIKE = ['bulletList', 'taskList'];

/**
 * A bullet list right after another one would be read as the same list: it takes the other
 * bullet, as an ordered list after an ordered list takes the other delimiter.
 */
function bulletMarker(parent: PmNode, index: number): string {
  let run = 0;
  while (index - run > 0 && BULLET_LIKE.includes(parent.child(index - run - 1).type.name)) run++;
  return run % 2 ? '* ' : '- ';
}

function bulletList(state: KestryMarkdownState, node: PmNode, parent: PmNode, index: number) {
  const marker = bulletMarker(parent, index);
  state.renderList(node, '  ', () => marker);
}

const ORDERED = 'orderedList';

/**
 * Items numbered from `start` (0 included), right-aligned to the widest number; a list right
 * after another ordered list takes the other delimiter, or it would be read as the same list.
 */
function orderedList(state: KestryMarkdownState, node: PmNode, parent: PmNode, index: number) {
  const start = Number.isInteger(node.attrs.start) && node.attrs.start >= 0 ? (node.attrs.start as number) : 1;
  const width = String(start + node.childCount - 1).length;
  let run = 0;
  while (index - run > 0 && parent.child(index - run - 1).type.name === ORDERED) run++;
  const delimiter = run % 2 ? ') ' : '. ';
  state.renderList(node, ' '.repeat(width + 2), (i) => String(start + i).padStart(width) + delimiter);
}

/** Writers of the framework's own nodes, in the forms of the note format. */
export const standardNodeWriters: Record<string, Writer> = {
  paragraph,
  heading,
  blockquote,
  codeBlock,
  hardBreak,
  text,
  table: writeTable,
  bulletList,
  taskList: bulletList,
  listItem,
  orderedList,
};

function backtickFence(text: string): string {
  const longest = Math.max(0, ...(text.match(/`+/g) ?? []).map((run) => run.length));
  return '`'.repeat(longest + 1);
}

/**
 * The reader strips one space at both ends of a code span when both are there, so a space is
 * added on both sides when the code touches a backtick or itself starts and ends with a space.
 */
function codePadding(text: string): string {
  const touches = text.startsWith('`') || text.endsWith('`');
  const spaced = /^ [\s\S]*\S[\s\S]* $/.test(text);
  return touches || spaced ? ' ' : '';
}

/** A code span holding the text: a backtick run longer than any inside it. */
export function codeSpan(text: string): string {
  const fence = backtickFence(text);
  const pad = codePadding(text);
  return fence + pad + text + pad + fence;
}

/** A link whose text is its address (one with a scheme, nothing to escape) is written in angle brackets. */
export function isPlainLink(link: Mark, text: string): boolean {
  const href = String(link.attrs.href ?? '');
  return !link.attrs.title && text === href && /^\w+:/.test(href) && !/[\s<>]/.test(href);
}

export function linkOpen(plain: boolean): string {
  return plain ? '<' : '[';
}

/** A link or image address as written between the parentheses. */
export function linkDestination(href: string): string {
  return href.replace(/[()"\\]/g, '\\$&').replace(/\s/g, (c) => encodeURIComponent(c));
}

/** A link or image title after its address: a space and the title in double quotes; none when empty. */
export function quotedTitle(title: unknown): string {
  return title ? ` "${String(title).replace(/["\\]/g, '\\$&')}"` : '';
}

export function linkClose(mark: Mark, plain: boolean): string {
  if (plain) return '>';
  return `](${linkDestination(String(mark.attrs.href ?? ''))}${quotedTitle(mark.attrs.title)})`;
}

/**
 * Writers of marks whose stored form differs from prosemirror-markdown's; the inline writer
 * writes code spans and links whole (see `writeInline`).
 */
export const standardMarkWriters = {
  code: { open: '`', close: '`', escape: false },
  link: { open: '[', close: ']', mixable: true },
};
