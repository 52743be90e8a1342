// The floating toolbar's buttons as data: which show on the bar at a width, which fold into
// "More", and what each does. Later tools add their buttons through `toolbarItems(extra)`.
import type { Editor } from '@tiptap/core';
import type { WidthSteps } from './toolbar-width';

export type ToolbarMenu = 'headings' | 'blocks' | 'columns' | 'more';

export interface ToolbarContext {
  editor: Editor;
  insertPreset(type: string): void;
  openImageLibrary(): void;
  openPrint(): void;
  convertToEntity(type: 'task' | 'event'): void;
  openToval(): void;
}

export interface ToolbarItem {
  id: string;
  kind: 'button' | 'menu' | 'separator';
  /** the button's face */
  label?: string;
  /** the face when the bar is minimal */
  minimalLabel?: string;
  title?: string;
  shortcut?: string;
  /** shown on the bar at this width (always when absent) */
  onBar?: (w: WidthSteps) => boolean;
  /** the mark or block whose presence highlights the button */
  active?: string;
  menu?: ToolbarMenu;
  /** the bar's button keeps the editor's focus when pressed */
  keepsFocus?: boolean;
  run?: (ctx: ToolbarContext) => void;
}

export interface MoreEntry {
  id: string;
  label: string;
  hint: string;
  when: (w: WidthSteps) => boolean;
  active?: string;
  /** runs the bar item of this id; "columns" unfolds the column presets instead */
  runs: string;
}

const notNarrow = (w: WidthSteps) => !w.narrow;
const notSmall = (w: WidthSteps) => !w.small;
const notTiny = (w: WidthSteps) => !w.tiny;
const always = () => true;

const sep = (id: string, onBar?: (w: WidthSteps) => boolean): ToolbarItem => ({ id, kind: 'separator', onBar });
const chain = (ctx: ToolbarContext) => ctx.editor.chain().focus();

/** Math from the toolbar: a block formula, or the selected text as an inline one. */
export function insertMath(editor: Editor): void {
  const { from, to, empty } = editor.state.selection;
  if (empty) editor.chain().focus().insertMathBlock({ latex: 'E = mc^2' }).run();
  else editor.chain().focus().insertMathInline({ latex: editor.state.doc.textBetween(from, to, ' ') }).run();
}

const BASE_ITEMS: ToolbarItem[] = [
  { id: 'undo', kind: 'button', label: '↶', title: 'Undo', shortcut: 'Ctrl+Z', run: (c) => chain(c).undo().run() },
  { id: 'redo', kind: 'button', label: '↷', title: 'Redo', shortcut: 'Ctrl+Shift+Z', run: (c) => chain(c).redo().run() },
  sep('sep-marks'),
  { id: 'bold', kind: 'button', label: 'B', title: 'Bold', shortcut: 'Ctrl+B', active: 'bold', run: (c) => chain(c).toggleBold().run() },
  { id: 'italic', kind: 'button', label: 'I', title: 'Italic', shortcut: 'Ctrl+I', active: 'italic', run: (c) => chain(c).toggleItalic().run() },
  { id: 'underline', kind: 'button', label: 'U', title: 'Underline', shortcut: 'Ctrl+U', active: 'underline', run: (c) => chain(c).toggleUnderline().run() },
  { id: 'strike', kind: 'button', label: 'S', title: 'Strikethrough', onBar: notNarrow, active: 'strike', run: (c) => chain(c).toggleStrike().run() },
  { id: 'code', kind: 'button', label: '</>', title: 'Inline code', onBar: notNarrow, active: 'code', run: (c) => chain(c).toggleCode().run() },
  sep('sep-headings'),
  { id: 'headings', kind: 'menu', menu: 'headings', label: 'H', title: 'Headings' },
  { id: 'blocks', kind: 'menu', menu: 'blocks', label: '+', title: 'Insert Block' },
  { id: 'columns', kind: 'menu', menu: 'columns', label: '▥', title: 'Insert Columns', onBar: notTiny },
  sep('sep-lists', notTiny),
  { id: 'bullet', kind: 'button', label: '•', title: 'Bullet list', onBar: notNarrow, active: 'bulletList', run: (c) => chain(c).toggleBulletList().run() },
  { id: 'ordered', kind: 'button', label: '1.', title: 'Ordered list', onBar: notSmall, active: 'orderedList', run: (c) => chain(c).toggleOrderedList().run() },
  { id: 'quote', kind: 'button', label: '❝', title: 'Quote', onBar: notNarrow, active: 'blockquote', run: (c) => chain(c).toggleBlockquote().run() },
  { id: 'rule', kind: 'button', label: '—', title: 'Horizontal rule', onBar: notNarrow, run: (c) => chain(c).setHorizontalRule().run() },
  { id: 'image', kind: 'button', label: '▣', title: 'Insert Image / Media Library', onBar: notTiny, run: (c) => c.openImageLibrary() },
  { id: 'math', kind: 'button', label: '∑', title: 'Insert Math Formula / Equation', shortcut: '/math', onBar: notSmall, run: (c) => insertMath(c.editor) },
  sep('sep-entities', notSmall),
  { id: 'task', kind: 'button', label: '☑', title: 'Task (Convert or Insert)', shortcut: '@task', onBar: notSmall, run: (c) => c.convertToEntity('task') },
  { id: 'event', kind: 'button', label: '◷', title: 'Calendar Event (Convert or Insert)', shortcut: '@event', onBar: notSmall, run: (c) => c.convertToEntity('event') },
  sep('sep-print', notSmall),
  { id: 'print', kind: 'button', label: '⎙', title: 'Export / Print to PDF', shortcut: 'Ctrl+P', onBar: notSmall, run: (c) => c.openPrint() },
];

const MORE_ITEMS: ToolbarItem[] = [
  sep('sep-more', (w) => w.narrow),
  { id: 'more', kind: 'menu', menu: 'more', label: '⋯', title: 'More formatting & tools', onBar: (w) => w.narrow },
];

/** What a bar button shows: its minimal face on a minimal bar, when it has one. */
export function itemFace(item: ToolbarItem, w: WidthSteps): string | undefined {
  return w.minimal && item.minimalLabel ? item.minimalLabel : item.label;
}

/** Toval's entry, on the bar while its model is installed. */
export const TOVAL_ITEMS: ToolbarItem[] = [
  sep('sep-toval'),
  { id: 'toval', kind: 'button', label: '✦ Toval', minimalLabel: '✦', title: 'Toval AI', shortcut: 'Ctrl+K', keepsFocus: true, run: (c) => c.openToval() },
];

/** The bar's items, left to right; `extra` (a later tool's buttons) go just before "More". */
export function toolbarItems(extra: ToolbarItem[] = []): ToolbarItem[] {
  return [...BASE_ITEMS, ...extra, ...MORE_ITEMS];
}

export const MORE_ENTRIES: MoreEntry[] = [
  { id: 'strike', label: 'Strikethrough', hint: '~~text~~', when: always, active: 'strike', runs: 'strike' },
  { id: 'code', label: 'Code block', hint: '`code`', when: always, active: 'code', runs: 'code' },
  { id: 'bullet', label: 'Unordered list', hint: '- list', when: always, active: 'bulletList', runs: 'bullet' },
  { id: 'quote', label: 'Quote block', hint: '> quote', when: always, active: 'blockquote', runs: 'quote' },
  { id: 'rule', label: 'Horizontal divider', hint: '---', when: always, runs: 'rule' },
  { id: 'ordered', label: 'Ordered list', hint: '1. list', when: (w) => w.small, active: 'orderedList', runs: 'ordered' },
  { id: 'math', label: 'Math equation', hint: '/math', when: (w) => w.small, runs: 'math' },
  { id: 'task', label: 'Create Task', hint: '@task', when: (w) => w.small, runs: 'task' },
  { id: 'event', label: 'Create Event', hint: '@event', when: (w) => w.small, runs: 'event' },
  { id: 'print', label: 'Print / Export PDF', hint: 'Ctrl+P', when: (w) => w.small, runs: 'print' },
  { id: 'image', label: 'Insert Image', hint: '', when: (w) => w.tiny, runs: 'image' },
  { id: 'columns', label: 'Columns Layout', hint: '', when: (w) => w.tiny, runs: 'columns' },
];

/** What the bar shows at this width, and what "More" holds. */
export function toolbarLayout(items: ToolbarItem[], w: WidthSteps): { bar: ToolbarItem[]; more: MoreEntry[] } {
  const bar = items.filter((item) => item.onBar?.(w) ?? true);
  return { bar, more: w.narrow ? MORE_ENTRIES.filter((entry) => entry.when(w)) : [] };
}
