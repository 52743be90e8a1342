import type { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { noteTextOf } from '../format/note-markdown';
import { editorWith } from '../format/testing';
import { TovalWriter, type TovalWriterDeps } from './toval-writer.svelte';

const LIST = '- one\n- two\n- three\n- four\n- five';

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

type Reply = { tokens: string[]; end?: 'done' | Error | 'never' };

function setUp(replies: Reply[], markdown = LIST) {
  editor = editorWith(markdown);
  const payloads: Record<string, unknown>[] = [];
  const stored: string[] = [];
  const late: Array<(token: string) => void> = [];
  const deps: TovalWriterDeps = {
    installed: () => true,
    stream: async (payload, onToken, onDone, onError) => {
      payloads.push(payload);
      const reply = replies.shift() ?? { tokens: [] };
      for (const token of reply.tokens) onToken?.(token);
      if (reply.end === 'never') late.push((t) => onToken?.(t));
      else if (reply.end instanceof Error) onError?.(reply.end);
      else onDone?.();
    },
    abort: vi.fn(),
    pageFields: () => ({ title: 'List', device: 'cpu', activePageId: 'List', openTabIds: ['List'] }),
    noteText: (e) => noteTextOf(e),
    flushPending: () => {},
    handToStore: (text) => void stored.push(text),
    materialize: vi.fn(),
    frame: { request: (run) => (run(), 1), cancel: () => {} },
  };
  const writer = new TovalWriter(() => editor, deps);
  return { writer, payloads, stored, late, deps };
}

function selectText(first: string, last: string) {
  const find = (text: string, end: boolean) => {
    let at = -1;
    editor!.state.doc.descendants((node, pos) => {
      if (at < 0 && node.isText && node.text === text) at = pos + (end ? text.length : 0);
    });
    return at;
  };
  editor!.view.dispatch(editor!.state.tr.setSelection(TextSelection.create(editor!.state.doc, find(first, false), find(last, true))));
}

const items = () => {
  const texts: string[] = [];
  editor!.state.doc.descendants((node) => {
    if (node.type.name === 'listItem') texts.push(node.textContent);
  });
  return texts;
};

describe('the Toval writer', () => {
  it('two items of a five-item list: only those are replaced, and the reply joins the list', async () => {
    const { writer, payloads } = setUp([{ tokens: ['- Two\n', '- Three'] }]);
    selectText('two', 'three');
    writer.toggle();
    await writer.generate('Fix grammar, spelling, and polish the wording.');
    expect(items()).toEqual(['one', 'Two', 'Three', 'four', 'five']);
    expect(editor!.state.doc.content.content.filter((n) => n.type.name === 'bulletList')).toHaveLength(1);
    expect(payloads[0]).toMatchObject({ model: 'toval', selectedText: expect.stringContaining('two'), regenerationCount: 0 });
    expect(Object.keys(payloads[0])).toEqual([
      'prompt', 'selectedText', 'title', 'model', 'device', 'cursorBlockIndex', 'activeBlock', 'blocksAbove', 'blocksBelow',
      'sectionHeading', 'sectionBlocks', 'outlineHeadings', 'activePageId', 'openTabIds', 'regenerationCount',
    ]);
    expect(writer.generated).toBe(true);
  });

  it('cancel after a reply restores the document exactly and gives the store its old text', async () => {
    const { writer, stored } = setUp([{ tokens: ['- rewritten'] }]);
    selectText('two', 'three');
    writer.toggle();
    const before = editor!.state.doc;
    const text = noteTextOf(editor!);
    await writer.generate('Shorten');
    writer.cancel();
    expect(editor!.state.doc.eq(before)).toBe(true);
    expect(noteTextOf(editor!)).toBe(text);
    expect(stored).toEqual([text]);
    expect(writer.open).toBe(false);
  });

  it('confirm hands the new text to the store and creates the entities', async () => {
    const { writer, stored, deps } = setUp([{ tokens: ['- Two'] }]);
    selectText('two', 'two');
    writer.toggle();
    await writer.generate('Capitalise');
    writer.enter('Capitalise');
    expect(deps.materialize).toHaveBeenCalledOnce();
    expect(stored).toEqual([noteTextOf(editor!)]);
    expect(stored[0]).toContain('Two');
  });

  it('Enter with new text regenerates from the snapshot with a higher count', async () => {
    const { writer, payloads } = setUp([{ tokens: ['- first'] }, { tokens: ['- second'] }]);
    selectText('two', 'three');
    writer.toggle();
    await writer.generate('One way');
    writer.enter('Another way');
    await Promise.resolve();
    expect(payloads[1]).toMatchObject({ prompt: 'Another way', regenerationCount: 1 });
    expect(items()).toEqual(['one', 'second', 'four', 'five']);
  });

  it('pieces of a replaced stream are dropped', async () => {
    const { writer, late } = setUp([{ tokens: ['- partial'], end: 'never' }]);
    selectText('two', 'two');
    writer.toggle();
    void writer.generate('Rewrite');
    await Promise.resolve();
    writer.cancel();
    late[0](' STRAY');
    expect(items()).toEqual(['one', 'two', 'three', 'four', 'five']);
  });

  it.each([
    ['an empty reply', { tokens: ['  '] }, false],
    ['a failure before any text', { tokens: [], end: new Error('boom') }, false],
    ['a failure after some text', { tokens: ['- kept'], end: new Error('boom') }, true],
  ])('%s', async (_, reply, kept) => {
    const { writer } = setUp([reply as Reply]);
    selectText('two', 'two');
    writer.toggle();
    await writer.generate('Rewrite');
    expect(writer.runActive).toBe(kept);
    expect(items().includes('kept')).toBe(kept);
  });

  it('a cursor in a sentence gets the reply inline', async () => {
    const { writer } = setUp([{ tokens: [' very', ' fine  \n'] }], 'A good day');
    let at = 0;
    editor!.state.doc.descendants((node, pos) => {
      if (node.isText) at = pos + 6;
    });
    editor!.view.dispatch(editor!.state.tr.setSelection(TextSelection.create(editor!.state.doc, at)));
    writer.toggle();
    await writer.generate('Add an adverb');
    expect(editor!.state.doc.firstChild!.textContent).toBe('A good very fine day');
    expect(editor!.state.doc.firstChild!.type.name).toBe('paragraph');
  });
});
