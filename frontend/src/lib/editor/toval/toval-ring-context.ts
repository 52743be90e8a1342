// The text around the cursor that goes with a Toval request: the block being written, a few
// blocks either side, the section it sits in and the page's outline.
import type { Node } from '@tiptap/pm/model';
import type { RangeMarkdown } from './toval-target';

export interface TovalRingContext {
  cursorBlockIndex: number;
  activeBlock: string;
  blocksAbove: string[];
  blocksBelow: string[];
  sectionHeading: string;
  sectionBlocks: string[];
  outlineHeadings: string[];
}

const NEIGHBOURS = 3;
const SECTION_REACH = 12;
const SECTION_CHARS = 3200;

interface Block {
  text: string;
  heading: string | null;
  from: number;
  to: number;
}

function topBlocks(doc: Node): Block[] {
  const blocks: Block[] = [];
  doc.forEach((node, offset) => {
    const text = node.textContent.trim();
    const isHeading = node.type.name === 'heading';
    const level = Number(node.attrs.level) || 1;
    blocks.push({
      text: isHeading && text ? `${'#'.repeat(level)} ${text}` : text,
      heading: isHeading ? text : null,
      from: offset,
      to: offset + node.nodeSize,
    });
  });
  return blocks;
}

export const emptyRingContext = (): TovalRingContext => ({
  cursorBlockIndex: 0,
  activeBlock: '',
  blocksAbove: [],
  blocksBelow: [],
  sectionHeading: '',
  sectionBlocks: [],
  outlineHeadings: [],
});

export function collectTovalRingContext(doc: Node, range: { from: number; to: number }, markdown?: RangeMarkdown): TovalRingContext {
  try {
    const blocks = topBlocks(doc);
    const outlineHeadings = blocks.filter((b) => b.heading).map((b) => `[[ & ${b.heading} ]]`);
    const $from = doc.resolve(range.from);
    const cursorBlockIndex = Math.min($from.index(0), Math.max(0, blocks.length - 1));
    const headingAtOrBefore = () => {
      for (let i = cursorBlockIndex; i >= 0; i -= 1) if (blocks[i].heading !== null) return i;
      return -1;
    };

    if (range.from === range.to) {
      const activeBlock = $from.parent.isTextblock ? $from.parent.textContent : (blocks[cursorBlockIndex]?.text ?? '');
      const filled = (list: Block[]) => list.filter((b) => b.text !== '').map((b) => b.text);
      const blocksAbove = filled(blocks.slice(0, cursorBlockIndex)).slice(-NEIGHBOURS);
      const blocksBelow = filled(blocks.slice(cursorBlockIndex + 1)).slice(0, NEIGHBOURS);
      const start = headingAtOrBefore();
      let end = blocks.length;
      for (let i = cursorBlockIndex + 1; i < blocks.length; i += 1) {
        if (blocks[i].heading !== null) {
          end = i;
          break;
        }
      }
      const sectionBlocks: string[] = [];
      let total = 0;
      for (let i = Math.max(start, 0); i < end; i += 1) {
        const distance = Math.abs(i - cursorBlockIndex);
        if (distance <= NEIGHBOURS || distance > SECTION_REACH || !blocks[i].text) continue;
        if (total + blocks[i].text.length > SECTION_CHARS) break;
        total += blocks[i].text.length;
        sectionBlocks.push(blocks[i].text);
      }
      return {
        cursorBlockIndex,
        activeBlock,
        blocksAbove,
        blocksBelow,
        sectionHeading: start >= 0 ? (blocks[start].heading ?? '') : '',
        sectionBlocks,
        outlineHeadings,
      };
    }

    const inside = blocks.filter((b) => b.to > range.from && b.from < range.to).map((b) => b.text);
    const heading = headingAtOrBefore();
    return {
      cursorBlockIndex,
      activeBlock: markdown?.(range.from, range.to) || inside.join('\n'),
      blocksAbove: blocks.filter((b) => b.to <= range.from).map((b) => b.text).slice(-NEIGHBOURS),
      blocksBelow: blocks.filter((b) => b.from >= range.to).map((b) => b.text).slice(0, NEIGHBOURS),
      sectionHeading: heading >= 0 ? (blocks[heading].heading ?? '') : '',
      sectionBlocks: [],
      outlineHeadings,
    };
  } catch {
    return emptyRingContext();
  }
}
