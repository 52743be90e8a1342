import type { AnyExtension } from '@tiptap/core';
import { NoteFormat, NoteMarkdown } from '../format/note-markdown';
import { KestryCodeBlock } from '../schema/code-block';
import { Column, ColumnGroup } from '../schema/columns';
import { KestryBlockEntity, KestryInlineEntity } from '../schema/entities';
import { KestryHeading } from '../schema/heading';
import { KestryImage } from '../schema/image';
import { InlineImage } from '../schema/inline-image';
import { Indent } from '../schema/indent';
import { MathBlock, MathInline } from '../schema/math';
import { NoteStarterKit } from '../schema/note-kit';
import type { EntityHost } from '../schema/entity-host';
import { PlannerLink } from '../schema/planner-link';
import { ImageInsertion, type ImageSaver } from '../nodes/image-insert';
import { RawHtmlBlock, RawHtmlInline } from '../schema/raw-html';
import { KestryTable, KestryTableCell, KestryTableHeader, KestryTableRow } from '../schema/table';
import { KestryTaskItem, KestryTaskList } from '../schema/task-list';
import { CodeBlockWidgets } from './code-block-widgets';
import { FlashHighlight } from './flash-highlight';
import { notePlaceholders, type PlaceholderGate } from './placeholders';
import { NoteKeys } from './note-keys';
import { ScrollAnchoring } from './scroll-anchoring';
import { LiveMarkdownSyntaxRevealer, type SyntaxRevealerOptions } from './revealer/syntax-revealer';
import { TrailingParagraph } from './trailing-paragraph';

export interface EditorExtensionOptions extends PlaceholderGate, SyntaxRevealerOptions {
  /** extensions of later tools (menus, the assistant's writer, spell-check), before the format */
  behaviours?: AnyExtension[];
  /** the planner, store and dialogs the task and event entities talk to */
  planner?: EntityHost | null;
  /** where dropped and pasted pictures are stored */
  images?: ImageSaver | null;
}

/** The framework's kit and the note's node types (items 1 to 9 of the editor's set). */
function noteNodes(): AnyExtension[] {
  return [
    NoteStarterKit.configure({
      gapcursor: false,
      codeBlock: false,
      heading: false,
      undoRedo: { depth: 100, newGroupDelay: 500 },
      link: {
        openOnClick: false,
        autolink: true,
        linkOnPaste: true,
        HTMLAttributes: { class: 'kestry-link', target: null, rel: null },
      },
    }),
    KestryHeading,
    KestryInlineEntity,
    KestryBlockEntity,
    KestryCodeBlock,
    Indent,
    KestryTaskList,
    KestryTaskItem,
    KestryTable,
    KestryTableRow,
    KestryTableHeader,
    KestryTableCell,
    ColumnGroup,
    Column,
    KestryImage,
    InlineImage,
    MathBlock,
    MathInline,
    RawHtmlBlock,
    RawHtmlInline,
  ];
}

/** The schema and the format alone: what reading and writing a note needs. */
export function noteSchemaExtensions(): AnyExtension[] {
  return [...noteNodes(), NoteMarkdown, NoteFormat];
}

/** The page editor's full extension set, in the order the editor expects. */
export function noteEditorExtensions(options: EditorExtensionOptions = {}): AnyExtension[] {
  const { behaviours = [], isTovalBusy, planner = null, images = null, ...links } = options;
  return [
    ...noteNodes(),
    PlannerLink.configure({ host: planner }),
    ImageInsertion.configure({ saver: images }),
    TrailingParagraph,
    ScrollAnchoring,
    FlashHighlight,
    CodeBlockWidgets,
    LiveMarkdownSyntaxRevealer.configure(links),
    NoteKeys,
    ...behaviours,
    NoteMarkdown,
    NoteFormat,
    notePlaceholders({ isTovalBusy }),
  ];
}
