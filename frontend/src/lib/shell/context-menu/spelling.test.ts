import { Editor } from '@tiptap/core';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { noteEditorExtensions } from '$lib/editor/extensions/editor-extensions';
import { KestrySpellcheck } from '$lib/editor/extensions/spellcheck-marks';
import { cleanWord } from '$lib/spellcheck/words';
import { editorMisspelling, fieldMisspelling, replaceEditorWord, replaceFieldWord, spellingEntries, wordAround, type SpellingAdvisor } from './spelling';

const WRONG = new Set(['teh', 'wrold', "dont's"]);
const advisor: SpellingAdvisor & { onChange(l: () => void): () => void; init(): Promise<void>; isReady: boolean } = {
  enabled: true,
  isReady: true,
  init: async () => {},
  onChange: () => () => {},
  isCorrect: (word) => !WRONG.has(word.toLowerCase()),
  getSuggestions: (word) => (word.toLowerCase() === 'teh' ? ['the', 'ten'] : []),
  cleanWord,
};

const editors: Editor[] = [];
afterEach(() => {
  for (const e of editors.splice(0)) e.destroy();
});

function editorWith(text: string) {
  const element = document.createElement('div');
  document.body.appendChild(element);
  const editor = new Editor({ element, extensions: noteEditorExtensions({ behaviours: [KestrySpellcheck.configure({ judge: advisor })] }), content: `<p>${text}</p>` });
  editors.push(editor);
  return editor;
}

describe('the word at a caret', () => {
  it.each([
    ['teh quick', 1, 'teh'],
    ['teh quick', 3, 'teh'],
    ['say teh', 7, 'teh'],
    ["the dont's", 6, "dont's"],
    ['a  b', 2, null],
  ])('%j at %i gives %j', (text, at, word) => {
    const found = wordAround(text, at);
    expect(found ? text.slice(found.start, found.end) : null).toBe(word);
  });
});

describe('the misspelt word of a text field', () => {
  it.each([
    ['the caret inside it', 'one teh two', { start: 5, end: 5 }, 'teh', { start: 4, end: 7 }],
    ['the caret just after it', 'one teh', { start: 7, end: 7 }, 'teh', { start: 4, end: 7 }],
    ['a selected word with its quotes', 'say "teh"', { start: 4, end: 9 }, 'teh', { start: 5, end: 8 }],
    ['a correct word', 'one two', { start: 2, end: 2 }, null, null],
    ['a selection of two words: the word at its start', 'teh wrold', { start: 0, end: 9 }, 'teh', { start: 0, end: 3 }],
  ])('%s', (_, value, range, word, fieldRange) => {
    const found = fieldMisspelling(advisor, value, range);
    expect(found && { word: found.word, fieldRange: found.fieldRange }).toEqual(word && { word, fieldRange });
  });

  it('finds nothing while the checker is off', () => {
    expect(fieldMisspelling({ ...advisor, enabled: false }, 'teh', { start: 1, end: 1 })).toBeNull();
  });

  it('puts the suggestion in place of the word, the caret after it, and tells the field', () => {
    const field = document.createElement('input');
    field.value = 'one teh two';
    document.body.append(field);
    const input = vi.fn();
    field.addEventListener('input', input);
    replaceFieldWord(field, { start: 4, end: 7 }, 'the');
    expect([field.value, field.selectionStart, input.mock.calls.length]).toEqual(['one the two', 7, 1]);
    field.remove();
  });
});

describe('the misspelt word of a page editor', () => {
  it('takes the underlined word under the pointer and replaces exactly that word', () => {
    const editor = editorWith('the teh quick');
    const mark = editor.view.dom.querySelector('.kestry-spell-error')!;
    const found = editorMisspelling(advisor, editor, mark, { x: 0, y: 0 })!;
    expect([found.word, found.suggestions]).toEqual(['teh', ['the', 'ten']]);
    replaceEditorWord(editor, found.editorRange!, found.suggestions[0]);
    expect(editor.getText()).toBe('the the quick');
  });

  it('takes a selected single word, without its punctuation', () => {
    const editor = editorWith('say wrold! now');
    editor.commands.setTextSelection({ from: 5, to: 11 });
    const found = editorMisspelling(advisor, editor, editor.view.dom, { x: 0, y: 0 })!;
    expect([found.word, found.editorRange]).toEqual(['wrold', { from: 5, to: 10 }]);
  });

  it('offers "No suggestions available" when there are none, then "Add to Dictionary"', () => {
    expect(spellingEntries({ word: 'wrold', suggestions: [], fieldRange: null, editorRange: null }).map((e) => e.label ?? e.type)).toEqual([
      'No suggestions available',
      'divider',
      'Add to Dictionary',
    ]);
  });
});
