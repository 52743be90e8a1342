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

function hardBreak(state: KestryMarkdownState, node: PmNode, parent: PmNode, index: number) {
  for (let i = index + 1; i < parent.childCount; i++) {
    if (parent.child(i).type !== node.type) {
      // a backslash break would end a heading, and a table row, on the spot
      if (state.inTable || parent.type.name === 'heading') state.write('<br>');
      else {
        state.out = protectTrailingSpace(state.out);
        state.write('\\\n');
      }
      return;
    }
  }
}

function text(state: KestryMarkdownState, node: PmNode) {
  state.text(node.text ?? '', !(state as unknown as { inAutolink?: boolean }).inAutolink);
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

function codeText(node: PmNode | undefined): string {
  return node?.isText ? (node.text ?? '') : '';
}

function isPlainUrl(link: Mark, parent: PmNode, index: number): boolean {
  const href = String(link.attrs.href ?? '');
  if (link.attrs.title || !/^\w+:/.test(href) || /[\s<>]/.test(href)) return false;
  const content = parent.child(index);
  if (!content.isText || content.text !== href || content.marks[content.marks.length - 1] !== link) return false;
  return index === parent.childCount - 1 || !link.isInSet(parent.child(index + 1).marks);
}

type AutolinkState = KestryMarkdownState & { inAutolink?: boolean };

/** Writers of marks whose stored form differs from prosemirror-markdown's. */
export const standardMarkWriters = {
  code: {
    open(_state: KestryMarkdownState, _mark: Mark, parent: PmNode, index: number) {
      const t = codeText(parent.child(index));
      return backtickFence(t) + codePadding(t);
    },
    close(_state: KestryMarkdownState, _mark: Mark, parent: PmNode, index: number) {
      const t = codeText(parent.child(index - 1));
      return codePadding(t) + backtickFence(t);
    },
    escape: false,
  },
  link: {
    open(state: AutolinkState, mark: Mark, parent: PmNode, index: number) {
      state.inAutolink = isPlainUrl(mark, parent, index);
      return state.inAutolink ? '<' : '[';
    },
    close(state: AutolinkState, mark: Mark) {
      const autolink = state.inAutolink;
      state.inAutolink = undefined;
      if (autolink) return '>';
      const href = String(mark.attrs.href ?? '')
        .replace(/[()"\\]/g, '\\$&')
        .replace(/\s/g, (c) => encodeURIComponent(c));
      const title = mark.attrs.title ? ` "${String(mark.attrs.title).replace(/["\\]/g, '\\$&')}"` : '';
      return `](${href}${title})`;
    },
    mixable: true,
  },
};
