// The figure's view: the picture in its box with eight resize handles, a toolbar and a caption
// field. Drags use pointer capture; the caption's keys and clicks stay out of the editor.
import type { Editor } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { NodeSelection, TextSelection } from '@tiptap/pm/state';
import { resizedBox, sliderPercent, type ResizeHandle } from './image-resize';
import { nodeHandle, redrawOnChange } from './node-handle';

const HANDLES: [ResizeHandle, string][] = [
  ['nw', 'Drag corner to resize width & height'],
  ['ne', 'Drag corner to resize width & height'],
  ['sw', 'Drag corner to resize width & height'],
  ['se', 'Drag corner to resize width & height'],
  ['w', 'Drag to resize width'],
  ['e', 'Drag to resize width'],
  ['n', 'Drag to resize height'],
  ['s', 'Drag to resize height'],
];

const ALIGN: [string, string, string][] = [
  ['left', 'Left', 'Align Left'],
  ['center', 'Center', 'Align Center'],
  ['right', 'Right', 'Align Right'],
];

function el<K extends keyof HTMLElementTagNameMap>(tag: K, className: string, attrs: Record<string, string> = {}): HTMLElementTagNameMap[K] {
  const made = document.createElement(tag);
  made.className = className;
  for (const [k, v] of Object.entries(attrs)) made.setAttribute(k, v);
  return made;
}

interface ViewProps {
  node: PmNode;
  editor: Editor;
  getPos: () => number | undefined;
}

export function imageView({ node: first, editor, getPos }: ViewProps) {
  const held = { node: first };
  const dom = el('figure', 'kestry-image-figure kestry-image-view', { 'data-type': 'kestry-image' });
  dom.contentEditable = 'false';
  const box = el('div', 'kestry-image-box');
  const frame = el('div', 'kestry-image-frame');
  const img = el('img', 'kestry-image-picture', { draggable: 'false' });
  frame.append(img);
  const badge = el('div', 'kestry-image-badge');
  badge.hidden = true;
  const toolbar = el('div', 'kestry-image-toolbar');
  const caption = el('input', 'kestry-image-caption-input', { placeholder: 'Add a caption or figure heading...', type: 'text' });

  const alignButtons = ALIGN.map(([value, label, title]) => {
    const b = el('button', 'kestry-image-align', { type: 'button', title, 'data-align': value });
    b.textContent = label;
    b.addEventListener('click', () => setAttrs({ alignment: value }));
    return b;
  });
  const slider = el('input', 'kestry-image-width', { type: 'range', min: '15', max: '100', step: '1', title: 'Adjust image width' });
  const sliderLabel = el('span', 'kestry-image-width-label');
  const autoHeight = el('button', 'kestry-image-auto-height', { type: 'button', title: 'Reset to Original Aspect Ratio' });
  autoHeight.textContent = 'Auto Height';
  const replace = el('button', 'kestry-image-replace', { type: 'button', title: 'Choose image from media library or upload' });
  replace.textContent = 'Replace';
  const remove = el('button', 'kestry-image-delete', { type: 'button', title: 'Delete Image' });
  remove.textContent = '✕';
  toolbar.append(...alignButtons, slider, sliderLabel, autoHeight, replace, remove);

  const handles = HANDLES.map(([handle, title]) => {
    const h = el('div', `kestry-image-handle kestry-image-handle-${handle}`, { title, 'data-handle': handle });
    h.addEventListener('pointerdown', (event) => startDrag(event, handle, h));
    return h;
  });
  box.append(frame, ...handles, toolbar, badge);
  dom.append(box, caption);

  const handle = nodeHandle(editor, getPos, () => held.node);
  const at = handle.at;
  const setAttrs = (changes: Record<string, unknown>) => handle.setAttrs(changes);
  const containerWidth = () => (dom.parentElement ?? dom).getBoundingClientRect().width || 800;

  slider.addEventListener('input', () => {
    box.style.width = `${slider.value}%`;
    sliderLabel.textContent = `${slider.value}%`;
  });
  slider.addEventListener('change', () => setAttrs({ width: `${slider.value}%` }));
  autoHeight.addEventListener('click', () => setAttrs({ height: 'auto' }));
  remove.addEventListener('click', handle.remove);
  const askReplace = () => window.dispatchEvent(new CustomEvent('kestry-replace-image', { detail: { getPos, node: held.node } }));
  replace.addEventListener('click', askReplace);
  img.addEventListener('click', () => {
    const pos = at();
    if (pos === null) return;
    editor.view.dispatch(editor.state.tr.setSelection(NodeSelection.create(editor.state.doc, pos)));
    const src = String(held.node.attrs.src ?? '');
    if (!src || src.startsWith('data:image/svg+xml')) askReplace();
  });

  // the toolbar sits above the box unless the box is near the window's top
  dom.addEventListener('pointerenter', () => toolbar.classList.toggle('is-below', box.getBoundingClientRect().top < 56));

  // WebKit gives no focus to a field inside a draggable element: the figure is not
  // draggable while its caption is being written.
  caption.addEventListener('pointerdown', () => (dom.draggable = false));
  caption.addEventListener('blur', () => (dom.draggable = true));

  // The editor puts its selection back into the page after every change, which takes the
  // focus from the field: the field takes it back, with its own selection.
  caption.addEventListener('input', () => {
    const { selectionStart, selectionEnd } = caption;
    setAttrs({ caption: caption.value });
    if (document.activeElement !== caption) {
      caption.focus();
      caption.setSelectionRange(selectionStart, selectionEnd);
    }
  });
  caption.addEventListener('keydown', (event) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    const pos = at();
    if (pos === null) return;
    const after = pos + held.node.nodeSize;
    const tr = editor.state.tr;
    if (!tr.doc.nodeAt(after)) tr.insert(after, editor.schema.nodes.paragraph.create());
    tr.setSelection(TextSelection.near(tr.doc.resolve(after)));
    editor.view.dispatch(tr);
    editor.view.focus();
  });
  function startDrag(event: PointerEvent, handle: ResizeHandle, target: HTMLElement) {
    event.preventDefault();
    event.stopPropagation();
    const rect = frame.getBoundingClientRect();
    const start = { width: rect.width, height: rect.height, containerWidth: containerWidth() };
    const x0 = event.clientX;
    const y0 = event.clientY;
    let last = resizedBox(handle, start, 0, 0);
    target.setPointerCapture?.(event.pointerId);
    dom.classList.add('is-resizing');
    badge.hidden = false;
    const move = (e: PointerEvent) => {
      last = resizedBox(handle, start, e.clientX - x0, e.clientY - y0);
      box.style.width = `${last.percent}%`;
      if (last.height !== null) {
        frame.style.height = `${last.height}px`;
        img.style.height = '100%';
        img.style.objectFit = 'cover';
      }
      badge.textContent = `${Math.round(last.width)}px × ${Math.round(last.height ?? rect.height)}px (${last.percent}%)`;
    };
    const end = (e: PointerEvent) => {
      target.releasePointerCapture?.(e.pointerId);
      target.removeEventListener('pointermove', move);
      target.removeEventListener('pointerup', end);
      target.removeEventListener('pointercancel', end);
      dom.classList.remove('is-resizing');
      badge.hidden = true;
      const changes: Record<string, unknown> = { width: `${last.percent}%` || '100%' };
      if (last.height !== null) changes.height = `${Math.round(last.height)}px`;
      setAttrs(changes);
    };
    target.addEventListener('pointermove', move);
    target.addEventListener('pointerup', end);
    target.addEventListener('pointercancel', end);
  }

  function draw() {
    const a = held.node.attrs as Record<string, string | null>;
    const alignment = a.alignment ?? 'center';
    const height = a.height && a.height !== 'auto' ? a.height : null;
    dom.setAttribute('data-alignment', alignment);
    dom.style.textAlign = alignment;
    if (img.getAttribute('src') !== (a.src ?? '')) img.setAttribute('src', a.src ?? '');
    img.alt = a.alt ?? '';
    box.style.width = a.width ?? '100%';
    frame.style.height = height ?? '';
    img.style.height = height ? '100%' : '';
    img.style.objectFit = height ? 'cover' : '';
    autoHeight.hidden = !height;
    for (const b of alignButtons) b.classList.toggle('is-active', b.dataset.align === alignment);
    const percent = sliderPercent(a.width ?? '100%', dom.isConnected ? containerWidth() : 800);
    slider.value = String(percent);
    sliderLabel.textContent = `${percent}%`;
    if (document.activeElement !== caption) caption.value = a.caption ?? '';
    caption.style.textAlign = alignment;
  }

  draw();
  return {
    dom,
    update: redrawOnChange(held, draw),
    selectNode: () => dom.classList.add('is-selected'),
    deselectNode: () => dom.classList.remove('is-selected'),
    stopEvent: (event: Event) => {
      const target = event.target as HTMLElement | null;
      return !!target && (target === caption || toolbar.contains(target) || handles.includes(target as HTMLDivElement));
    },
    ignoreMutation: () => true,
  };
}
