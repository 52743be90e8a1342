import { Editor } from '@tiptap/core';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { noteSchemaExtensions } from '../extensions/editor-extensions';
import { NOTE_PARSE_OPTIONS } from '../format/note-markdown';
import { prepareNoteForEditor } from '../format/prepare-note-for-editor';
import { gutterPlace } from './gutter-place';
import { TovalFocusIndicator, setTovalFocus } from './toval-focus';
import { TovalGutter } from './toval-gutter.svelte';

const FRAME = { top: 50, left: 10, scrollTop: 300, scrollLeft: 0 };

describe('where the gutter bar runs', () => {
  it.each([
    ['one block: 2 px past either end', [{ top: 100, bottom: 130 }], { top: 348, height: 34 }],
    ['several blocks: first top to last bottom', [{ top: 160, bottom: 190 }, { top: 100, bottom: 130 }], { top: 348, height: 94 }],
    ['a short block: 22 px, centred on it', [{ top: 100, bottom: 110 }], { top: 344, height: 22 }],
  ])('%s', (_case, blocks, expected) => {
    expect(gutterPlace(blocks, 200, FRAME)).toEqual({ ...expected, left: 188 });
  });

  it('follows the scroll area across', () => {
    expect(gutterPlace([{ top: 100, bottom: 130 }], 200, { ...FRAME, scrollLeft: 40 })?.left).toBe(228);
  });

  it('no blocks, no bar', () => {
    expect(gutterPlace([], 200, FRAME)).toBeNull();
  });
});

describe('the gutter bar of a page editor', () => {
  let editor: Editor | null = null;
  afterEach(() => {
    editor?.destroy();
    editor = null;
    vi.restoreAllMocks();
  });

  function setUp() {
    const element = document.createElement('div');
    document.body.appendChild(element);
    editor = new Editor({
      element,
      extensions: [...noteSchemaExtensions(), TovalFocusIndicator],
      content: prepareNoteForEditor('- one\n- two\n- three\n- four\n- five'),
      parseOptions: NOTE_PARSE_OPTIONS,
    });
    const area = document.createElement('div');
    // the scroll area at the window's corner, each list item 30 px tall from 100, the content's edge at 200
    vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
      const index = this.tagName === 'LI' ? Array.from(this.parentElement!.children).indexOf(this) : 0;
      const top = this === area ? 0 : 100 + index * 30;
      return { top, bottom: top + 30, left: this === editor?.view.dom ? 200 : 0, right: 0, width: 0, height: 30, x: 0, y: top, toJSON: () => ({}) };
    });
    const requested: Array<() => void> = [];
    const gutter = new TovalGutter(
      () => editor,
      () => area,
      { request: (run) => requested.push(run), cancel: () => {} },
    );
    return { gutter, requested };
  }

  /** The range over the items holding `first` to `last`. */
  function itemRange(first: string, last: string) {
    let from = -1;
    let to = -1;
    editor!.state.doc.descendants((node, pos) => {
      if (node.type.name !== 'listItem') return true;
      if (node.textContent === first) from = pos;
      if (node.textContent === last) to = pos + node.nodeSize;
      return false;
    });
    return { from, to };
  }

  it('runs beside the marked items only, and retracts where it stood', () => {
    const { gutter } = setUp();
    setTovalFocus(editor!.view, itemRange('two', 'three'));
    gutter.measure();
    expect(gutter.shown).toBe(true);
    expect(gutter.place).toEqual({ top: 128, height: 64, left: 198 });

    setTovalFocus(editor!.view, null);
    gutter.measure();
    expect(gutter.shown).toBe(false);
    expect(gutter.place).toEqual({ top: 128, height: 64, left: 198 });
  });

  it.each([
    ['a cursor', { from: 3, to: 3 }],
    ['an inline range', { from: 3, to: 5, isInlineOnly: true }],
  ])('no bar for %s', (_case, range) => {
    const { gutter } = setUp();
    setTovalFocus(editor!.view, range);
    gutter.measure();
    expect(gutter.shown).toBe(false);
  });

  it('asks for a frame only while there is something to draw or take away', () => {
    const { gutter, requested } = setUp();
    gutter.schedule();
    expect(requested).toHaveLength(0);
    setTovalFocus(editor!.view, itemRange('two', 'three'));
    gutter.schedule();
    gutter.schedule();
    expect(requested).toHaveLength(1);
    requested.shift()!();
    expect(gutter.shown).toBe(true);
    setTovalFocus(editor!.view, null);
    gutter.schedule();
    requested.shift()!();
    expect(gutter.shown).toBe(false);
  });
});
