import { Editor } from '@tiptap/core';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { NOTE_PARSE_OPTIONS } from '../format/note-markdown';
import { prepareNoteForEditor } from '../format/prepare-note-for-editor';
import { noteEditorExtensions } from './editor-extensions';
import { KestrySpellcheck, REMARK_DELAY_MS, SPELL_ERROR_ATTRIBUTE, type SpellingJudge } from './spellcheck-marks';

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
