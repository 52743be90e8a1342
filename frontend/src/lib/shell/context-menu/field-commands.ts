// The application menu's entries on a plain text field. The document's editing commands keep
// the field's own undo; where one is refused, the field's text is changed directly and an
// "input" event tells its owner.
import type { TextField } from './menu-area';
import { documentCommand } from './document-command';
import { readClipboard, writeClipboard, type TextClipboard } from './text-clipboard';

export type FieldCommand = 'undo' | 'cut' | 'copy' | 'paste' | 'selectAll';

export interface FieldRange {
  start: number;
  end: number;
}

export function fieldRange(field: TextField): FieldRange | null {
  const { selectionStart: start, selectionEnd: end } = field;
  return start === null || end === null ? null : { start, end };
}

export function fieldSelection(field: TextField, range: FieldRange | null): string {
  return range ? field.value.slice(range.start, range.end) : '';
}

function replaceRange(field: TextField, range: FieldRange | null, text: string): void {
  const { start, end } = range ?? { start: field.value.length, end: field.value.length };
  if (start === end && !text) return;
  field.setSelectionRange(start, end);
  if (documentCommand(text ? 'insertText' : 'delete', text)) return;
  field.setRangeText(text, start, end, 'end');
  field.dispatchEvent(new Event('input', { bubbles: true }));
}

export async function runFieldCommand(
  field: TextField,
  command: FieldCommand,
  range: FieldRange | null,
  clipboard: TextClipboard | null,
): Promise<void> {
  field.focus();
  switch (command) {
    case 'undo':
      documentCommand('undo');
      return;
    case 'selectAll':
      field.select();
      return;
    case 'copy':
    case 'cut': {
      const text = fieldSelection(field, range);
      if (!text) return;
      if (!(await writeClipboard(clipboard, text))) {
        if (range) field.setSelectionRange(range.start, range.end);
        documentCommand(command);
        return;
      }
      if (command === 'cut') replaceRange(field, range, '');
      return;
    }
    case 'paste': {
      const text = await readClipboard(clipboard);
      if (text === null) {
        if (range) field.setSelectionRange(range.start, range.end);
        documentCommand('paste');
      } else if (text) replaceRange(field, range, text);
      return;
    }
  }
}
