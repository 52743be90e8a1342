import { Editor } from '@tiptap/core';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { NOTE_PARSE_OPTIONS } from '../format/note-markdown';
import { prepareNoteForEditor } from '../format/prepare-note-for-editor';
import { noteEditorExtensions } from './editor-extensions';
import { KestrySpellcheck, REMARK_DELAY_MS, SPELL_ERROR_ATTRIBUTE, spellErrorDecorations, spellKey, type SpellingJudge } from './spellcheck-marks';
import { SLICE_SIZE } from './spelling-marker';

const editors: Editor[] = [];
afterEach(() => {
  for (const e of editors.splice(0)) e.destroy();
  vi.useRealTimers();
});

function judge(wrong: string[]) {
  const listeners = new Set<() => void>();
  const known = new Set(wrong);
  const asked = vi.fn((word: string) => !known.has(word.toLowerCase()));
  const j: SpellingJudge & { allow(word: string): void; enabled: boolean } = {
    enabled: true,
    isReady: true,
    init: async () => {},
    isCorrect: asked,
    cleanWord: (text) => text.replace(/^[\p{P}\p{S}]+|[\p{P}\p{S}]+$/gu, ''),
    onChange: (listener) => {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    allow(word) {
      known.delete(word);
      for (const listener of listeners) listener();
    },
  };
  return Object.assign(j, { asked, listeners });
}

function mount(text: string, j: SpellingJudge) {
  const element = document.createElement('div');
  document.body.appendChild(element);
  const editor = new Editor({
    element,
    extensions: noteEditorExtensions({ behaviours: [KestrySpellcheck.configure({ judge: j })] }),
    content: prepareNoteForEditor(text),
    parseOptions: NOTE_PARSE_OPTIONS,
  });
  editors.push(editor);
  return editor;
}

const marked = (editor: Editor) => [...editor.view.dom.querySelectorAll(`[${SPELL_ERROR_ATTRIBUTE}]`)].map((el) => el.getAttribute(SPELL_ERROR_ATTRIBUTE));

describe('marking misspelt words', () => {
  it.each([
    ['prose', 'teh quick fox', ['teh']],
    ['quoted, inside its run', "a 'teh' and “teh”", ['teh', 'teh']],
    ['inline code is skipped', 'the `teh` and teh', ['teh']],
    ['a code block is skipped', '```\nteh\n```\n\nteh', ['teh']],
    ['math is skipped', 'teh $teh$\n\n$$\nteh\n$$', ['teh']],
    ['a word with a digit is one word', 'x 42 teh2', []],
  ])('%s', (_, text, words) => {
    const j = judge(['teh']);
    expect(marked(mount(text, j))).toEqual(words);
  });

  it('underlines exactly the word', () => {
    const editor = mount('the teh.', judge(['teh']));
    expect(editor.view.dom.querySelector('.kestry-spell-error')?.textContent).toBe('teh');
  });

  it('marks nothing while switched off or before the dictionaries are ready', () => {
    expect(marked(mount('teh', { ...judge(['teh']), enabled: false }))).toEqual([]);
    expect(marked(mount('teh', { ...judge(['teh']), isReady: false }))).toEqual([]);
  });

  it('works a page out again after typing pauses, and asks each word once', () => {
    vi.useFakeTimers();
    const j = judge(['teh', 'wrold']);
    const editor = mount('teh teh teh', j);
    expect(j.asked).toHaveBeenCalledTimes(1);
    const end = () => editor.state.doc.content.size - 1;
    editor.commands.insertContentAt(end(), ' wrold');
    expect(marked(editor)).toEqual(['teh', 'teh', 'teh']);
    vi.advanceTimersByTime(REMARK_DELAY_MS - 1);
    editor.commands.insertContentAt(end(), ' ok');
    vi.advanceTimersByTime(REMARK_DELAY_MS - 1);
    expect(marked(editor)).toHaveLength(3);
    vi.advanceTimersByTime(1);
    expect(marked(editor)).toEqual(['teh', 'teh', 'teh', 'wrold']);
  });

  it('clears a word in every open editor at once when the checker accepts it', () => {
    const j = judge(['teh']);
    const left = mount('teh quick', j);
    const right = mount('quick teh', j);
    j.allow('teh');
    expect([marked(left), marked(right)]).toEqual([[], []]);
  });

  it('stops listening when the editor goes', () => {
    const j = judge(['teh']);
    mount('teh', j).destroy();
    editors.length = 0;
    expect(j.listeners.size).toBe(0);
  });
});

// each underline as [from, to, the text under it]
const underlines = (editor: Editor) =>
  (spellKey.getState(editor.state)?.set.find() ?? []).map((d) => [d.from, d.to, editor.state.doc.textBetween(d.from, d.to)]);
const freshUnderlines = (editor: Editor, j: SpellingJudge) =>
  spellErrorDecorations(editor.state.doc, j)
    .find()
    .map((d) => [d.from, d.to, editor.state.doc.textBetween(d.from, d.to)]);

describe('marking again after edits', () => {
  // the start of the n-th paragraph's text
  const paragraph = (editor: Editor, n: number) => {
    let found = -1;
    let seen = 0;
    editor.state.doc.descendants((node, pos) => {
      if (node.type.name === 'paragraph' && seen++ === n) found = pos + 1;
      return found < 0;
    });
    return found;
  };

  it('checks only the blocks an edit reached', () => {
    vi.useFakeTimers();
    const j = judge(['teh', 'wrold']);
    const cleaned = vi.fn(j.cleanWord);
    const editor = mount('teh one\n\nwrold two\n\n- three\n- four', { ...j, cleanWord: cleaned });
    cleaned.mockClear();
    editor.commands.insertContentAt(paragraph(editor, 1) + 'wrold two'.length, ' mor');
    vi.advanceTimersByTime(REMARK_DELAY_MS);
    expect(cleaned.mock.calls.map(([word]) => word)).toEqual(['wrold', 'two', 'mor']);
    expect(marked(editor)).toEqual(['teh', 'wrold']);
  });

  it.each<[string, (editor: Editor) => void]>([
    ['text typed before the word', (e) => e.commands.insertContentAt(paragraph(e, 1), 'so ')],
    ['a paragraph added above', (e) => e.commands.insertContentAt(0, '<p>new lines here</p>')],
    ['text deleted before the word', (e) => e.commands.deleteRange({ from: paragraph(e, 1), to: paragraph(e, 1) + 3 })],
    ['the paragraph above deleted', (e) => e.commands.deleteRange({ from: 0, to: paragraph(e, 1) - 1 })],
    ['the paragraph split before the word', (e) => e.chain().setTextSelection(paragraph(e, 1) + 2).splitBlock().run()],
    ['the paragraph joined to the one above', (e) => e.chain().setTextSelection(paragraph(e, 1)).joinBackward().run()],
    ['a space deleted inside "te h"', (e) => e.commands.deleteRange({ from: paragraph(e, 2) + 2, to: paragraph(e, 2) + 3 })],
    ['the word made inline code', (e) => e.chain().setTextSelection({ from: paragraph(e, 1) + 4, to: paragraph(e, 1) + 7 }).setCode().run()],
  ])('keeps the underlines on their words after %s', (_, edit) => {
    vi.useFakeTimers();
    const j = judge(['teh']);
    const editor = mount('one two\n\nok teh now\n\nte h', j);
    edit(editor);
    // moved with the change before the pause, and each still over a misspelt word
    for (const [, , text] of underlines(editor)) expect(text).toBe('teh');
    vi.advanceTimersByTime(REMARK_DELAY_MS);
    expect(underlines(editor)).toEqual(freshUnderlines(editor, j));
  });

  it('marks a long note from the top a slice at a time, and the rest when idle', () => {
    vi.useFakeTimers();
    const j = judge(['teh']);
    const lines = Array.from({ length: Math.ceil((3 * SLICE_SIZE) / 40) }, (_, i) => `line ${i} holds teh words of some length`);
    const editor = mount(lines.join('\n\n'), j);
    const first = underlines(editor);
    expect(first.length).toBeGreaterThan(0);
    expect(first.length).toBeLessThan(lines.length);
    expect(first).toEqual(freshUnderlines(editor, j).slice(0, first.length));
    vi.runAllTimers();
    expect(underlines(editor)).toEqual(freshUnderlines(editor, j));
  });

  it('waits while typing goes on, then goes on from where it was', () => {
    vi.useFakeTimers();
    const j = judge(['teh', 'wrold']);
    const lines = Array.from({ length: Math.ceil((3 * SLICE_SIZE) / 40) }, (_, i) => `line ${i} holds teh words of some length`);
    const editor = mount(lines.join('\n\n'), j);
    const first = underlines(editor).length;
    editor.commands.insertContentAt(editor.state.doc.content.size - 1, ' wrold');
    vi.advanceTimersByTime(REMARK_DELAY_MS - 1);
    expect(underlines(editor)).toHaveLength(first);
    vi.runAllTimers();
    expect(marked(editor).at(-1)).toBe('wrold');
    expect(underlines(editor)).toEqual(freshUnderlines(editor, j));
  });

  it('takes the underlines of an accepted word off the whole note at once', () => {
    vi.useFakeTimers();
    const j = judge(['teh', 'wrold']);
    const lines = Array.from({ length: Math.ceil((3 * SLICE_SIZE) / 40) }, (_, i) => `line ${i} holds teh wrold of some length`);
    const editor = mount(lines.join('\n\n'), j);
    vi.runAllTimers();
    j.allow('teh');
    expect(new Set(underlines(editor).map(([, , text]) => text))).toEqual(new Set(['wrold']));
    expect(underlines(editor)).toHaveLength(lines.length);
  });
});
