// The cards of the Columns and Page Blocks widgets: the column layouts, the filter of the block
// list, and what a card puts on the window or into a drag.
import { widgetPresets, type BlockPreset } from '$lib/editor/presets/block-presets';
import { presetMarkup } from '$lib/editor/presets/preset-markup';

export interface ColumnLayout {
  id: string;
  name: string;
  layout: string;
  ratio: string;
  /** the block preset whose column group this layout inserts */
  preset: string;
  markdown: string;
}

const table = (header: string, separator: string, row: string) => `${header}\n${separator}\n${row}\n\n`;

export const COLUMN_LAYOUTS: readonly ColumnLayout[] = [
  { id: 'columns-2', name: '2 Columns', layout: '2', ratio: '1 : 1', preset: 'col-2', markdown: table('| Column 1 | Column 2 |', '| --- | --- |', '|  |  |') },
  { id: 'columns-3', name: '3 Columns', layout: '3', ratio: '1 : 1 : 1', preset: 'col-3', markdown: table('| Column 1 | Column 2 | Column 3 |', '| --- | --- | --- |', '|  |  |  |') },
  { id: 'columns-4', name: '4 Columns', layout: '4', ratio: '1 : 1 : 1 : 1', preset: 'col-4', markdown: table('| Col 1 | Col 2 | Col 3 | Col 4 |', '| --- | --- | --- | --- |', '|  |  |  |  |') },
  { id: 'columns-split-1-2', name: '1 : 2 Split', layout: 'split1-2', ratio: 'Sidebar + Main', preset: 'col-split-1-2', markdown: table('| Sidebar | Main Content |', '| :--- | :--- |', '|  |  |') },
  { id: 'columns-split-2-1', name: '2 : 1 Split', layout: 'split2-1', ratio: 'Main + Sidebar', preset: 'col-split-2-1', markdown: table('| Main Content | Sidebar |', '| :--- | :--- |', '|  |  |') },
];

/** The Page Blocks list narrowed to names, descriptions, categories or keywords holding `filter`. */
export function filteredBlocks(filter: string, presets: readonly BlockPreset[] = widgetPresets): BlockPreset[] {
  const q = filter.trim().toLowerCase();
  if (!q) return [...presets];
  return presets.filter((p) => [p.name, p.description, p.category, ...p.keywords].some((t) => t.toLowerCase().includes(q)));
}

export interface BlockPayload {
  id: string;
  html?: string;
  markdown?: string;
  type?: string;
}

export const columnPayload = (layout: ColumnLayout): BlockPayload => ({
  id: layout.id,
  html: presetMarkup(layout.preset)?.html,
  markdown: layout.markdown,
});

export function blockPayload(preset: BlockPreset): BlockPayload {
  const markup = presetMarkup(preset.id);
  return { id: preset.id, html: markup?.html, markdown: markup?.markdown, type: preset.type };
}

/** The drag data of a card: the markup and Markdown only where the block has them. */
export function writeDragData(data: DataTransfer, payload: BlockPayload): void {
  if (payload.html) {
    data.setData('kestry/block-html', payload.html);
    data.setData('text/html', payload.html);
  }
  data.setData('kestry/block-id', payload.id);
  if (payload.markdown) data.setData('text/plain', payload.markdown);
  data.effectAllowed = 'copy';
}

export const sendInsert = (payload: BlockPayload) =>
  window.dispatchEvent(new CustomEvent('kestry-insert-block', { detail: payload }));
