// One page editor's Toval run: the prompt box's state, the snapshot taken before the first
// generation, the reply rendered into the document frame by frame, and regenerate, cancel and
// confirm. Nothing reaches the stored note until the run is confirmed; cancelling puts the
// snapshot back exactly. Each generation has its own serial: pieces of a stream that was
// aborted or replaced are dropped, so two streams never write into one run.
import type { Editor } from '@tiptap/core';
import { Fragment, type Node } from '@tiptap/pm/model';
import { TextSelection } from '@tiptap/pm/state';
import { expandEntityShortcodes } from '../format/entity-shortcodes';
import { markdownBlocks } from '../format/markdown-blocks';
import { collectTovalRingContext } from './toval-ring-context';
import { setTovalFocus } from './toval-focus';
import { resolveTovalTarget, type RangeMarkdown, type TovalTarget } from './toval-target';

type Stream = (
  payload: Record<string, unknown>,
  onToken?: (token: string) => void,
  onDone?: () => void,
  onError?: (error: Error) => void,
) => Promise<unknown>;

export interface TovalWriterDeps {
  installed: () => boolean;
  stream: Stream;
  abort: () => void;
  /** The payload's page fields: title, device, activePageId, openTabIds. */
  pageFields: () => { title: string; device: string; activePageId: string; openTabIds: string[] };
  /** The note's Markdown as the editor would store it. */
  noteText: (editor: Editor) => string;
  /** A range as note Markdown, or null. */
  rangeMarkdown?: (editor: Editor) => RangeMarkdown;
  /** Hands pending typing to the store first (not forced). */
  flushPending: () => void;
  handToStore: (markdown: string) => void;
  materialize: (editor: Editor) => void;
  frame?: { request: (run: () => void) => number; cancel: (id: number) => void };
}

const BLOCK_MARKERS = /(^|\n)\s*\n|(^|\n)[-*#]\s/;

export class TovalWriter {
  open = $state(false);
  generating = $state(false);
  generated = $state(false);
  runActive = $state(false);
  target = $state<TovalTarget | null>(null);
  lastPrompt = $state('');
  regenerationCount = 0;

  private snapshot: { doc: Node; markdown: string } | null = null;
  private startRange = { from: 0, to: 0 };
  private writeRange = { from: 0, to: 0 };
  private selectedText = '';
  private buffer = '';
  private serial = 0;
  private pendingFrame: number | null = null;

  constructor(
    private readonly editor: () => Editor | null,
    private readonly deps: TovalWriterDeps,
  ) {}

  private get frames() {
    return this.deps.frame ?? { request: (run: () => void) => requestAnimationFrame(run), cancel: (id: number) => cancelAnimationFrame(id) };
  }

  /** Opens the prompt at the cursor, or closes it (cancelling a run) when it is open. */
  toggle(): void {
    const editor = this.editor();
    if (!editor) return;
    if (this.open) {
      if (this.runActive) this.cancel();
      else this.close();
      return;
    }
    this.target = resolveTovalTarget(editor.state, this.deps.rangeMarkdown?.(editor));
    setTovalFocus(editor.view, this.target);
    this.open = true;
  }

  private close(): void {
    const editor = this.editor();
    if (editor && !editor.isDestroyed) {
      setTovalFocus(editor.view, null);
      editor.commands.focus();
    }
    this.open = false;
  }

  async generate(instruction: string): Promise<void> {
    const editor = this.editor();
    const prompt = instruction.trim();
    if (!prompt || this.generating || !editor || !this.deps.installed()) return;
    this.deps.flushPending();
    this.lastPrompt = prompt;
    if (!this.runActive || !this.snapshot) {
      this.snapshot = { doc: editor.state.doc, markdown: this.deps.noteText(editor) };
      const target = this.target ?? resolveTovalTarget(editor.state, this.deps.rangeMarkdown?.(editor));
      this.target = target;
      this.startRange = { from: target.from, to: target.to };
      this.writeRange = { ...this.startRange };
      this.selectedText = target.selectedText;
      this.regenerationCount = 0;
    }
    this.runActive = true;
    this.generating = true;
    this.generated = false;
    this.buffer = '';
    const serial = ++this.serial;
    const mine = () => serial === this.serial;

    const ring = collectTovalRingContext(editor.state.doc, this.startRange, this.deps.rangeMarkdown?.(editor));
    const page = this.deps.pageFields();
    const payload = {
      prompt,
      selectedText: this.selectedText,
      title: page.title,
      model: 'toval',
      device: page.device,
      cursorBlockIndex: ring.cursorBlockIndex,
      activeBlock: ring.activeBlock,
      blocksAbove: ring.blocksAbove,
      blocksBelow: ring.blocksBelow,
      sectionHeading: ring.sectionHeading,
      sectionBlocks: ring.sectionBlocks,
      outlineHeadings: ring.outlineHeadings,
      activePageId: page.activePageId,
      openTabIds: page.openTabIds,
      regenerationCount: this.regenerationCount,
    };
    try {
      await this.deps.stream(
        payload,
        (token) => {
          if (!mine()) return;
          this.buffer += token;
          if (this.pendingFrame === null) {
            this.pendingFrame = this.frames.request(() => {
              this.pendingFrame = null;
              this.render();
            });
          }
        },
        () => {
          if (!mine()) return;
          this.cancelFrame();
          if (this.buffer.trim()) {
            this.render();
            this.generated = true;
            this.generating = false;
          } else {
            this.generating = false;
            this.cancel();
          }
        },
        (error) => {
          if (!mine()) return;
          console.error('Toval stream error:', error);
          this.cancelFrame();
          this.generating = false;
          if (this.buffer.trim()) {
            this.render();
            this.generated = true;
          } else this.cancel();
        },
      );
    } catch (error) {
      if (!mine()) return;
      console.error('Toval generation invocation error:', error);
      this.generating = false;
      if (!this.buffer.trim()) this.cancel();
    }
  }

  private cancelFrame() {
    if (this.pendingFrame !== null) this.frames.cancel(this.pendingFrame);
    this.pendingFrame = null;
  }

  /** The reply so far as document content for the write range. */
  private replyContent(editor: Editor): Fragment {
    const text = expandEntityShortcodes(this.buffer).replace(/\s+$/, '');
    const target = this.target;
    const blocks = markdownBlocks(editor, text);
    if (target?.isInlineOnly && !BLOCK_MARKERS.test(text) && blocks.childCount === 1 && blocks.child(0).type.name === 'paragraph') {
      // the reader trims a paragraph; inline, the reply's leading space separates it from the word before
      const leading = /^[ \t]+/.exec(text)?.[0];
      const inline = blocks.child(0).content;
      return leading && inline.size > 0 ? Fragment.from(editor.schema.text(leading)).append(inline) : inline;
    }
    if (target?.isListTarget && !target.isWholeList && blocks.childCount === 1 && /list/i.test(blocks.child(0).type.name)) {
      return blocks.child(0).content;
    }
    return blocks;
  }

  private render(): void {
    const editor = this.editor();
    if (!editor || editor.isDestroyed) return;
    try {
      const content = this.replyContent(editor);
      const size = editor.state.doc.content.size;
      const from = Math.min(this.writeRange.from, size);
      const to = Math.min(Math.max(this.writeRange.to, from), size);
      const tr = editor.state.tr.replaceWith(from, to, content).setMeta('addToHistory', false);
      const end = tr.mapping.map(to, 1);
      editor.view.dispatch(tr);
      this.writeRange = { from, to: end };
      this.target = this.target ? { ...this.target, from, to: end, isSelection: true } : null;
      setTovalFocus(editor.view, { from, to: end, isSelection: true, isInlineOnly: this.target?.isInlineOnly ?? false });
    } catch (error) {
      console.error('Toval render stream error:', error);
    }
  }

  /** Puts the document back as it was before the run and selects the starting range. */
  private restore(editor: Editor): void {
    if (!this.snapshot) return;
    const { doc } = editor.state;
    const tr = editor.state.tr.replaceWith(0, doc.content.size, this.snapshot.doc.content).setMeta('addToHistory', false).setMeta('preventUpdate', true);
    const size = tr.doc.content.size;
    const from = Math.min(this.startRange.from, size);
    const to = Math.min(this.startRange.to, size);
    try {
      tr.setSelection(TextSelection.create(tr.doc, from, to));
    } catch {
      // the range no longer lies in text: the selection stays where the replacement left it
    }
    editor.view.dispatch(tr);
  }

  regenerate(instruction?: string): void {
    const editor = this.editor();
    if (!editor || this.generating || !this.runActive) return;
    this.serial += 1;
    this.deps.abort();
    this.regenerationCount += 1;
    this.restore(editor);
    this.writeRange = { ...this.startRange };
    if (this.target) this.target = { ...this.target, ...this.startRange };
    void this.generate(instruction?.trim() || this.lastPrompt);
  }

  cancel(): void {
    const editor = this.editor();
    if (this.generating) this.deps.abort();
    this.serial += 1;
    this.cancelFrame();
    this.generating = false;
    if (editor && !editor.isDestroyed && this.snapshot) {
      this.restore(editor);
      this.deps.handToStore(this.snapshot.markdown);
    }
    this.endRun();
    this.close();
  }

  confirm(): void {
    const editor = this.editor();
    if (!editor || !this.runActive) return;
    if (this.generating) this.deps.abort();
    this.serial += 1;
    this.cancelFrame();
    this.generating = false;
    this.endRun();
    setTovalFocus(editor.view, null);
    this.deps.materialize(editor);
    this.deps.handToStore(this.deps.noteText(editor));
    this.close();
  }

  /** Enter in the prompt: send, regenerate with a changed instruction, or confirm. */
  enter(input: string): void {
    if (this.generating) return;
    if (!this.generated) void this.generate(input);
    else if (input.trim() && input.trim() !== this.lastPrompt) this.regenerate(input);
    else this.confirm();
  }

  private endRun(): void {
    this.runActive = false;
    this.generated = false;
    this.snapshot = null;
    this.buffer = '';
    this.target = null;
  }

  /** The view goes away or switches notes mid-run: the stream stops and the pre-run text goes back to the store. */
  abandon(): void {
    if (!this.runActive) return;
    if (this.generating) this.deps.abort();
    this.serial += 1;
    this.cancelFrame();
    if (this.snapshot) this.deps.handToStore(this.snapshot.markdown);
    this.generating = false;
    this.endRun();
    this.open = false;
  }
}
