// The misspelt word under a right-click, in a text field or a page editor, and the menu's
// spelling entries for it: the suggestions, then "Add to Dictionary".
import type { Editor } from '@tiptap/core';
import type { MenuItemData } from '../controls/menu-items';
import type { EditorRange } from './editor-commands';
import type { FieldRange } from './field-commands';

/** What the menu needs of the spell checker. */
export interface SpellingAdvisor {
  readonly enabled: boolean;
  isCorrect(word: string): boolean;
  getSuggestions(word: string, count: number): string[];
  cleanWord(text: string): string;
}

export interface Misspelling {
  word: string;
  suggestions: string[];
  fieldRange: FieldRange | null;
  editorRange: EditorRange | null;
}

export interface SpellingEntry extends MenuItemData {
  id: 'suggestion' | 'addToDictionary' | 'rule';
}

const WORD_CHAR = /[\p{L}\p{M}'\u2019-]/u;
const SUGGESTIONS = 5;
const ERROR_MARK = '.kestry-spell-error';
const ERROR_ATTRIBUTE = 'data-kestry-spell-error';

/** The word around `at` in `text` (the one just before it when `at` sits at its end). */
export function wordAround(text: string, at: number): { start: number; end: number } | null {
  let start = at;
  let end = at;
  while (start > 0 && WORD_CHAR.test(text[start - 1])) start -= 1;
  while (end < text.length && WORD_CHAR.test(text[end])) end += 1;
  return end > start ? { start, end } : null;
}

/** The cleaned word of a span, and where it sits inside the span. */
function cleanedIn(advisor: SpellingAdvisor, text: string, start: number) {
  const word = advisor.cleanWord(text);
  if (!word) return null;
  return { word, start: start + Math.max(0, text.indexOf(word)) };
}

function misspelling(advisor: SpellingAdvisor, word: string, ranges: Pick<Misspelling, 'fieldRange' | 'editorRange'>): Misspelling | null {
  if (!word || advisor.isCorrect(word)) return null;
  return { word, suggestions: advisor.getSuggestions(word, SUGGESTIONS), ...ranges };
}

/** A text field's selected single word, else the word at its caret. */
export function fieldMisspelling(advisor: SpellingAdvisor, value: string, range: FieldRange | null): Misspelling | null {
  if (!advisor.enabled || !range) return null;
  const selected = value.slice(range.start, range.end);
  if (selected && !/\s/.test(selected)) {
    const found = cleanedIn(advisor, selected, range.start);
    return found && misspelling(advisor, found.word, { fieldRange: { start: found.start, end: found.start + found.word.length }, editorRange: null });
  }
  const around = wordAround(value, range.start);
  const found = around && cleanedIn(advisor, value.slice(around.start, around.end), around.start);
  return found ? misspelling(advisor, found.word, { fieldRange: { start: found.start, end: found.start + found.word.length }, editorRange: null }) : null;
}

/** An underlined word, else the selected single word, else the word under the pointer. */
export function editorMisspelling(
  advisor: SpellingAdvisor,
  editor: Editor,
  element: Element | null,
  point: { x: number; y: number },
): Misspelling | null {
  if (!advisor.enabled) return null;
  const { view, state } = editor;
  const mark = element?.closest(ERROR_MARK);
  if (mark && view.dom.contains(mark)) {
    const from = view.posAtDOM(mark, 0);
    return misspelling(advisor, mark.getAttribute(ERROR_ATTRIBUTE) ?? '', { fieldRange: null, editorRange: { from, to: from + (mark.textContent ?? '').length } });
  }
  const { from, to } = state.selection;
  if (to > from) {
    const selected = state.doc.textBetween(from, to, '\n', '\ufffc');
    if (/\s/.test(selected)) return null;
    const found = cleanedIn(advisor, selected, from);
    return found && misspelling(advisor, found.word, { fieldRange: null, editorRange: { from: found.start, to: found.start + found.word.length } });
  }
  const at = view.posAtCoords({ left: point.x, top: point.y });
  if (!at) return null;
  const $pos = state.doc.resolve(at.pos);
  if (!$pos.parent.inlineContent) return null;
  // one character per inline leaf, so offsets in the text are offsets in the block
  const text = $pos.parent.textBetween(0, $pos.parent.content.size, undefined, '\ufffc');
  const around = wordAround(text, $pos.parentOffset);
  const found = around && cleanedIn(advisor, text.slice(around.start, around.end), $pos.start() + around.start);
  return found ? misspelling(advisor, found.word, { fieldRange: null, editorRange: { from: found.start, to: found.start + found.word.length } }) : null;
}

/** The spelling section that opens the menu. */
export function spellingEntries(found: Misspelling): SpellingEntry[] {
  const suggestions: SpellingEntry[] =
    found.suggestions.length > 0
      ? found.suggestions.map((suggestion) => ({ id: 'suggestion', value: suggestion, label: suggestion }))
      : [{ id: 'rule', type: 'header', label: 'No suggestions available' }];
  return [...suggestions, { id: 'rule', type: 'divider' }, { id: 'addToDictionary', label: 'Add to Dictionary' }];
}

/** The field's word replaced by the suggestion, the caret after it, its owner told. */
export function replaceFieldWord(field: HTMLInputElement | HTMLTextAreaElement, range: FieldRange, suggestion: string): void {
  field.focus();
  field.setRangeText(suggestion, range.start, range.end, 'end');
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

/** The editor's word replaced by the suggestion as typed text (it keeps the word's marks). */
export function replaceEditorWord(editor: Editor, range: EditorRange, suggestion: string): void {
  if (editor.isDestroyed) return;
  const size = editor.state.doc.content.size;
  const from = Math.min(range.from, size);
  const to = Math.min(range.to, size);
  editor
    .chain()
    .focus()
    .command(({ tr }) => {
      tr.insertText(suggestion, from, to);
      return true;
    })
    .run();
}
