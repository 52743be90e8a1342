// The one table of blocks a page can insert: the "/" menu, the floating toolbar's lists and the
// tools panel's Page Blocks widget all read their rows from here.
import { presetMarkup } from './preset-markup';

export type PresetCategory = 'layout' | 'content' | 'data';
export type PresetGroup = 'columns' | 'headings' | 'lists' | 'blocks';

export interface BlockPreset {
  id: string;
  name: string;
  description: string;
  type: string;
  category: PresetCategory;
  group: PresetGroup;
  badge: string;
  icon: string;
  keywords: string[];
  previewType: string | null;
  /** editor markup; absent for blocks the editor builds itself */
  readonly html?: string;
  /** the same block as Markdown, the plain-text drag data; absent together with `html` */
  readonly markdown?: string;
  showInSlashMenu?: boolean;
  showInToolbarHeadings?: boolean;
  showInToolbarColumns?: boolean;
  showInToolbarBlocks?: boolean;
  showInWidget?: boolean;
}

type Row = Omit<BlockPreset, 'html' | 'markdown'>;

const S = { showInSlashMenu: true, showInWidget: false };
const SC = { ...S, showInToolbarColumns: true };
const SHW = { showInSlashMenu: true, showInToolbarHeadings: true, showInWidget: true };
const SH = { ...SHW, showInWidget: false };
const SBW = { showInSlashMenu: true, showInToolbarBlocks: true, showInWidget: true };
const SW = { showInSlashMenu: true, showInWidget: true };

const COLUMN_WORDS = ['columns', 'col', 'cols'];

const rows: Row[] = [
  { id: 'col-2', name: '2 Columns', description: 'Side-by-side equal split (1 : 1)', type: 'columns2', category: 'layout', group: 'columns', badge: '1 : 1', icon: 'columns-2', keywords: ['2', ...COLUMN_WORDS, 'two', 'split', 'grid', 'layout'], previewType: 'col2', ...SC },
  { id: 'col-3', name: '3 Columns', description: 'Three equal columns (1 : 1 : 1)', type: 'columns3', category: 'layout', group: 'columns', badge: '1:1:1', icon: 'columns-3', keywords: ['3', ...COLUMN_WORDS, 'three', 'triple', 'grid', 'layout'], previewType: 'col3', ...SC },
  { id: 'col-4', name: '4 Columns', description: 'Four equal columns (1 : 1 : 1 : 1)', type: 'columns4', category: 'layout', group: 'columns', badge: '1:1:1:1', icon: 'columns-4', keywords: ['4', ...COLUMN_WORDS, 'four', 'quad', 'grid', 'layout'], previewType: 'col4', ...SC },
  { id: 'col-split-1-2', name: '1 : 2 Split Columns', description: 'Sidebar (33%) + Main content (67%)', type: 'columns-split-1-2', category: 'layout', group: 'columns', badge: '33 / 67', icon: 'panel-left', keywords: ['split', 'sidebar', 'columns', 'col', 'layout', '1:2'], previewType: 'col-split-1-2', ...SC },
  { id: 'col-split-2-1', name: '2 : 1 Split Columns', description: 'Main content (67%) + Sidebar (33%)', type: 'columns-split-2-1', category: 'layout', group: 'columns', badge: '67 / 33', icon: 'panel-right', keywords: ['split', 'main', 'sidebar', 'columns', 'col', 'layout', '2:1'], previewType: 'col-split-2-1', ...SC },
  { id: 'heading-1', name: 'Heading 1', description: 'Large primary heading', type: 'h1', category: 'content', group: 'headings', badge: 'H1', icon: 'heading-1', keywords: ['h1', 'heading', 'title', 'large', 'primary'], previewType: 'heading', ...SHW },
  { id: 'heading-2', name: 'Heading 2', description: 'Medium section heading', type: 'h2', category: 'content', group: 'headings', badge: 'H2', icon: 'heading-2', keywords: ['h2', 'heading', 'section', 'subtitle'], previewType: 'heading', ...SHW },
  { id: 'heading-3', name: 'Heading 3', description: 'Small subsection heading', type: 'h3', category: 'content', group: 'headings', badge: 'H3', icon: 'heading-3', keywords: ['h3', 'heading', 'subsection'], previewType: 'heading', ...SHW },
  { id: 'heading-4', name: 'Heading 4', description: 'Topic heading with accent underline', type: 'h4', category: 'content', group: 'headings', badge: 'H4', icon: 'heading-4', keywords: ['h4', 'heading', 'topic'], previewType: 'heading', ...SH },
  { id: 'heading-5', name: 'Heading 5', description: 'Sub-topic heading with accent line', type: 'h5', category: 'content', group: 'headings', badge: 'H5', icon: 'heading-5', keywords: ['h5', 'heading', 'subtopic'], previewType: 'heading', ...SH },
  { id: 'heading-6', name: 'Heading 6', description: 'Uppercase compact micro-heading', type: 'h6', category: 'content', group: 'headings', badge: 'H6', icon: 'heading-6', keywords: ['h6', 'heading', 'micro', 'uppercase'], previewType: 'heading', ...SH },
  { id: 'bullet-list', name: 'Bullet List', description: 'Bulleted list item started and ready to type', type: 'bullet', category: 'content', group: 'lists', badge: 'UL', icon: 'list', keywords: ['bullet', 'list', 'ul', 'items', 'unordered'], previewType: 'list', ...SBW },
  { id: 'ordered-list', name: 'Number List', description: 'Numbered list with hierarchical 1.1 indentation', type: 'number', category: 'content', group: 'lists', badge: 'OL', icon: 'list-ordered', keywords: ['number', 'ordered', 'ol', 'sequence', 'numbered', 'outline'], previewType: 'list', ...SBW },
  { id: 'task-checklist', name: 'Checklist', description: 'Action items with interactive task deliverables', type: 'checklist', category: 'content', group: 'lists', badge: 'TODO', icon: 'list-checks', keywords: ['task', 'checklist', 'todo', 'action', 'items', 'deliverables'], previewType: 'checklist', ...SBW },
  { id: 'task-inline', name: 'Inline Task', description: 'Interactive task to-do pill linked directly to task system', type: 'task-inline', category: 'content', group: 'lists', badge: '@task', icon: 'circle-check', keywords: ['task', 'todo', 'action', 'inline', '@', 'item'], previewType: null, ...SBW },
  { id: 'event-inline', name: 'Inline Event', description: 'Calendar event pill linked directly to calendar system', type: 'event-inline', category: 'content', group: 'lists', badge: '@event', icon: 'calendar', keywords: ['event', 'calendar', 'schedule', 'inline', '@', 'date'], previewType: null, ...SBW },
  { id: 'task-block', name: 'Task Block', description: 'Full-width actionable task block with checkbox & deadline', type: 'task-block', category: 'content', group: 'blocks', badge: 'Task', icon: 'square-check', keywords: ['task', 'todo', 'action', 'block', 'deadline'], previewType: null, ...SBW },
  { id: 'event-block', name: 'Event Block', description: 'Full-width calendar event block with time & description', type: 'event-block', category: 'content', group: 'blocks', badge: 'Event', icon: 'calendar-days', keywords: ['event', 'calendar', 'schedule', 'block', 'meeting'], previewType: null, ...SBW },
  { id: 'callout-box', name: 'Callout', description: 'Highlighted accent callout box for context or tips', type: 'quote', category: 'content', group: 'blocks', badge: 'Quote', icon: 'quote', keywords: ['quote', 'blockquote', 'callout', 'note', 'notice', 'tip'], previewType: 'callout', ...SBW },
  { id: 'code-block', name: 'Code Block', description: 'Code block with syntax highlighting & auto-indent', type: 'code', category: 'content', group: 'blocks', badge: 'Code', icon: 'code', keywords: ['code', 'pre', 'snippet', 'script', 'syntax', 'javascript', 'python', 'rust'], previewType: 'code', ...SBW },
  { id: 'text-image', name: 'Text & Image', description: 'Split layout with media thumbnail and text', type: 'text-image', category: 'content', group: 'blocks', badge: 'Media', icon: 'layout-panel-left', keywords: ['text', 'image', 'media', 'story', 'split', 'card', 'thumbnail'], previewType: 'image-text', ...SBW },
  { id: 'divider', name: 'Divider', description: 'Horizontal separator line', type: 'hr', category: 'content', group: 'blocks', badge: 'Line', icon: 'minus', keywords: ['hr', 'divider', 'line', 'separator', 'rule'], previewType: 'divider', ...SW },
  { id: 'image-block', name: 'Image / Media', description: 'Insert from media library or upload image', type: 'image', category: 'content', group: 'blocks', badge: 'Image', icon: 'image', keywords: ['image', 'img', 'picture', 'photo', 'media', 'figure', 'upload', 'library'], previewType: 'image', ...SBW },
  { id: 'table', name: 'Table', description: 'Interactive data table with headers, sorting & styling', type: 'table', category: 'data', group: 'blocks', badge: 'Table', icon: 'table', keywords: ['table', 'grid', 'data', 'columns', 'matrix', 'rows', 'spreadsheet', 'dataset'], previewType: 'table', ...SBW },
  { id: 'math-equation', name: 'Equation', description: 'LaTeX mathematical equation block ($$...$$)', type: 'math-block', category: 'data', group: 'blocks', badge: '$$...$$', icon: 'sigma', keywords: ['math', 'latex', 'equation', 'formula', 'calc', 'algebra', 'katex'], previewType: 'math', ...SBW },
  { id: 'math-inline', name: 'Inline Formula', description: 'Inline mathematical formula ($...$)', type: 'math-inline', category: 'data', group: 'blocks', badge: '$...$', icon: 'radical', keywords: ['math', 'latex', 'inline', 'formula', 'symbol', 'katex'], previewType: 'math-inline', ...S },
];

// The markup is read from the editor's schema on first use, so the widgets' drag data is
// exactly what the editor itself inserts.
export const blockPresets: readonly BlockPreset[] = rows.map((row) =>
  Object.freeze(
    Object.defineProperties(
      { ...row },
      {
        html: { enumerable: true, get: () => presetMarkup(row.id)?.html },
        markdown: { enumerable: true, get: () => presetMarkup(row.id)?.markdown },
      },
    ) as BlockPreset,
  ),
);

export const slashPresets = blockPresets.filter((p) => p.showInSlashMenu !== false);
export const toolbarHeadingPresets = blockPresets.filter((p) => p.showInToolbarHeadings === true);
export const toolbarColumnPresets = blockPresets.filter((p) => p.showInToolbarColumns === true);
export const toolbarBlockPresets = blockPresets.filter((p) => p.showInToolbarBlocks === true && p.group !== 'columns');
export const widgetPresets = blockPresets.filter((p) => p.showInWidget !== false && p.group !== 'columns');

/** The preset with this id, else the first of this type. */
export function findPreset(typeOrId: string): BlockPreset | undefined {
  return blockPresets.find((p) => p.id === typeOrId) ?? blockPresets.find((p) => p.type === typeOrId);
}

const OTHER_NAMES = new Set(['data-table', 'block-text-image', 'taskList', 'math-equation']);

/** Whether `insertBlockPreset` knows this type or id. */
export function isPresetName(name: string): boolean {
  return name.startsWith('columns') || OTHER_NAMES.has(name) || findPreset(name) !== undefined;
}
