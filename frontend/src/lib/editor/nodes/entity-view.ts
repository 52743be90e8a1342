// The views of task and event entities: a pill in a line or a card between blocks, each with
// its edit form. Form input stays out of the editor; commits and cancels change the document
// and keep the planner in step.
import type { Editor } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { TextSelection } from '@tiptap/pm/state';
import { mount, unmount } from 'svelte';
import { relativeDueLabel } from '$lib/stores/dates';
import type { EntityAttrs } from '../format/entity-elements';
import { entityHostOf } from '../schema/entity-host';
import { DEFAULT_TITLE, adoptEntityId, syncEntity, toggleEntityTask } from '../schema/entity-planner';
import EntityForm from './EntityForm.svelte';
import { cardStatus, committedAttrs, formDates, type EntityFormValues } from './entity-dates';
import { hideHoverCard, hideHoverCardSoon, showHoverCard } from './entity-hover';
import { nodeHandle, redrawOnChange } from './node-handle';

const attrsOf = (node: PmNode) => ({ ...node.attrs }) as unknown as EntityAttrs & { isEditing: boolean };

// the icon is drawn by the style sheet, so that the entity's text is its title
function button(className: string, label: string): HTMLButtonElement {
  const b = document.createElement('button');
  b.type = 'button';
  b.className = className;
  b.setAttribute('aria-label', label);
  return b;
}

interface ViewProps {
  node: PmNode;
  editor: Editor;
  getPos: () => number | undefined;
}

export function entityView({ node: first, editor, getPos }: ViewProps, block: boolean) {
  const held = { node: first };
  const dom: HTMLElement = document.createElement(block ? 'div' : 'span');
  dom.className = block ? 'kestry-block-entity' : 'kestry-inline-entity';
  dom.setAttribute('data-type', block ? 'kestry-block-entity' : 'kestry-inline-entity');
  dom.contentEditable = 'false';
  let form: Record<string, unknown> | null = null;
  let struckOnce = false;

  const host = () => entityHostOf(editor);
  const handle = nodeHandle(editor, getPos, () => held.node);
  const at = handle.at;

  const openDetails = () => {
    const a = attrsOf(held.node);
    if (!a.id) return;
    if (a.entityType === 'task') host()?.openTaskModal(a.id);
    else host()?.openEventModal(a.id);
  };

  const setAttrs = (changes: Partial<EntityAttrs & { isEditing: boolean }>) => handle.setAttrs(changes);

  const toggle = () => {
    const a = attrsOf(held.node);
    const completed = !a.completed;
    struckOnce = completed;
    setAttrs({ completed });
    const h = host();
    if (h && a.id) void toggleEntityTask(h, a.id, completed);
  };

  function commit(values: EntityFormValues) {
    const pos = at();
    if (pos === null) return;
    const before = attrsOf(held.node);
    const next = committedAttrs(before, values, block);
    const tr = editor.state.tr.setNodeMarkup(pos, undefined, { ...held.node.attrs, ...next, isEditing: false });
    const after = pos + held.node.nodeSize;
    if (block) {
      const following = tr.doc.nodeAt(after);
      if (!following || following.type.name !== 'paragraph') tr.insert(after, editor.schema.nodes.paragraph.create());
      tr.setSelection(TextSelection.create(tr.doc, after + 1));
    } else {
      tr.setSelection(TextSelection.create(tr.doc, after));
    }
    editor.view.dispatch(tr);
    editor.view.focus();
    const h = host();
    if (!h) return;
    void syncEntity(h, before, next).then((adopted) => {
      if (adopted) adoptEntityId(editor, next.id, adopted.adoptedId);
    });
  }

  function cancel() {
    const pos = at();
    if (pos === null) return;
    const a = attrsOf(held.node);
    const { schema } = editor;
    const tr = editor.state.tr;
    if (block) {
      if (a.originalText) tr.replaceWith(pos, pos + held.node.nodeSize, schema.nodes.paragraph.create(null, schema.text(a.originalText)));
      else if (editor.state.doc.childCount === 1) tr.replaceWith(pos, pos + held.node.nodeSize, schema.nodes.paragraph.create());
      else tr.delete(pos, pos + held.node.nodeSize);
    } else if (a.originalText) tr.replaceWith(pos, pos + held.node.nodeSize, schema.text(a.originalText));
    else tr.delete(pos, pos + held.node.nodeSize);
    editor.view.dispatch(tr);
    editor.view.focus();
  }

  // WebKit gives no focus to a field inside a draggable element
  function closeForm() {
    if (form) void unmount(form);
    form = null;
    dom.draggable = true;
  }

  function drawForm(a: EntityAttrs) {
    dom.replaceChildren();
    dom.draggable = false;
    const dates = formDates(a.date);
    form = mount(EntityForm, {
      target: dom,
      props: {
        block,
        entityType: a.entityType,
        title: a.title,
        ...dates,
        description: a.description ?? '',
        onCommit: commit,
        onCancel: cancel,
      },
    });
  }

  function drawDisplay(a: EntityAttrs) {
    dom.replaceChildren();
    const task = a.entityType === 'task';
    const status = block ? cardStatus(a) : task ? (a.completed ? 'done' : 'active') : 'event';
    dom.setAttribute('data-status', status);
    const lead = task
      ? button(`kestry-entity-check${a.completed ? ' is-checked' : ''}`, a.completed ? 'Mark incomplete' : 'Mark complete')
      : button('kestry-entity-calendar', 'Edit event');
    lead.addEventListener('click', (event) => {
      event.preventDefault();
      event.stopPropagation();
      if (task) toggle();
      else setAttrs({ isEditing: true });
    });
    const title = document.createElement('span');
    title.className = 'kestry-entity-title';
    if (a.completed && task) title.classList.add('is-done');
    if (struckOnce) title.classList.add('kestry-strike-line-anim');
    struckOnce = false;
    title.textContent = a.title || DEFAULT_TITLE[a.entityType];
    const line = document.createElement(block ? 'div' : 'span');
    line.className = 'kestry-entity-line';
    line.append(lead, title);
    if (block && a.date) {
      const due = document.createElement('span');
      due.className = 'kestry-entity-due';
      due.textContent = `· ${relativeDueLabel(a.date, { isCompleted: a.completed })}`;
      line.append(due);
    }
    dom.append(line);
    if (block && a.description) {
      const description = document.createElement('div');
      description.className = 'kestry-entity-description';
      description.textContent = a.description;
      dom.append(description);
    }
  }

  function draw() {
    const a = attrsOf(held.node);
    dom.setAttribute('data-id', a.id ?? '');
    dom.setAttribute('data-entity-type', a.entityType);
    if (a.isEditing) {
      if (!form) drawForm(a);
      return;
    }
    closeForm();
    drawDisplay(a);
  }

  dom.addEventListener('click', (event: MouseEvent) => {
    if (form || (event.target as HTMLElement).closest('button, input, textarea')) return;
    if (event.detail > 1) return;
    openDetails();
  });
  dom.addEventListener('dblclick', (event) => {
    if (form) return;
    event.preventDefault();
    setAttrs({ isEditing: true });
  });
  if (!block) {
    dom.addEventListener('pointerenter', () => {
      if (!form) showHoverCard(dom, attrsOf(held.node), host(), openDetails);
    });
    dom.addEventListener('pointerleave', hideHoverCardSoon);
  }

  draw();
  return {
    dom,
    update: redrawOnChange(held, draw),
    // the form's keys, clicks and pastes are the form's own
    stopEvent: (event: Event) => !!form || (event.target as HTMLElement | null)?.closest?.('button') != null,
    ignoreMutation: () => true,
    destroy() {
      closeForm();
      hideHoverCard(dom);
    },
  };
}
