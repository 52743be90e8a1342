// One hover card for all pills: what it shows and where it sits.
import { mount, unmount } from 'svelte';
import { isOverdue, relativeDueLabel } from '$lib/stores/dates';
import type { EntityAttrs } from '../format/entity-elements';
import type { EntityHost } from '../schema/entity-host';
import { DEFAULT_TITLE } from '../schema/entity-planner';
import EntityHoverCard from './EntityHoverCard.svelte';
import { bodyLayerElement } from '../menus/body-layer';

export interface HoverCardInfo {
  kind: 'Task' | 'Event';
  priority: string | null;
  status: 'Done' | 'To Do' | null;
  title: string;
  when: string;
  overdue: boolean;
  description: string;
  tags: string[];
  pages: string[];
  pagePaths: string[];
}

const text = (v: unknown) => (typeof v === 'string' ? v : '');
const pageName = (path: string) => (path.split('/').pop() ?? path).replace(/\.(md|kestry)$/i, '');

export function hoverCardInfo(a: EntityAttrs, item: Record<string, unknown> | undefined, now: Date = new Date()): HoverCardInfo {
  const task = a.entityType === 'task';
  const date = text(item?.dueDate) || text(item?.startTime) || a.date;
  const priority = task && a.priority && a.priority !== 'none' ? a.priority : null;
  const tags = Array.isArray(item?.tags) ? (item.tags as unknown[]).map((t) => text((t as { name?: unknown })?.name ?? t).replace(/^#+/, '')) : [];
  const pagePaths = Array.isArray(item?.pageIds) ? (item.pageIds as unknown[]).map(text).filter(Boolean) : [];
  return {
    kind: task ? 'Task' : 'Event',
    priority,
    status: task ? (a.completed ? 'Done' : 'To Do') : null,
    title: text(item?.title) || a.title || DEFAULT_TITLE[a.entityType],
    when: date ? relativeDueLabel(date, { isCompleted: a.completed }, now) : '',
    overdue: task && !!date && isOverdue(date, a.completed, now),
    description: text(item?.description) || text(item?.notes) || a.description || '',
    tags: tags.filter(Boolean),
    pages: pagePaths.map(pageName),
    pagePaths,
  };
}

/** Above the pill 2 px away, else below; the left edge follows the pill, 12 px inside the window. */
export function hoverCardPlace(
  pill: { left: number; top: number; bottom: number },
  card: { width: number; height: number },
  view: { width: number; height: number },
): { left: number; top: number } {
  const above = pill.top - 2 - card.height;
  const top = above < 12 ? pill.bottom + 2 : above;
  const left = Math.max(12, Math.min(pill.left, view.width - card.width - 12));
  return { left, top };
}

const HIDE_MS = 150;
let shown: { component: Record<string, unknown>; element: HTMLElement; owner: HTMLElement } | null = null;
let hideTimer: ReturnType<typeof setTimeout> | undefined;

export function hideHoverCardSoon(): void {
  clearTimeout(hideTimer);
  hideTimer = setTimeout(hideHoverCard, HIDE_MS);
}

export function hideHoverCard(owner?: HTMLElement): void {
  clearTimeout(hideTimer);
  if (!shown || (owner && shown.owner !== owner)) return;
  void unmount(shown.component);
  shown.element.remove();
  shown = null;
}

/** Shows the card for `pill`, replacing any other. */
export function showHoverCard(pill: HTMLElement, a: EntityAttrs, host: EntityHost | null, open: () => void): void {
  clearTimeout(hideTimer);
  if (shown?.owner === pill) return;
  hideHoverCard();
  const cached = a.entityType === 'task' ? host?.store.scopedTasks : host?.store.scopedEvents;
  const info = hoverCardInfo(a, cached?.find((item) => item.id === a.id));
  const rect = pill.getBoundingClientRect();
  const { left, top } = hoverCardPlace(rect, { width: 260, height: 140 }, { width: window.innerWidth, height: window.innerHeight });
  const element = document.createElement('div');
  element.className = 'kestry-entity-hover-layer';
  bodyLayerElement().appendChild(element);
  const component = mount(EntityHoverCard, {
    target: element,
    props: {
      info,
      left,
      top,
      onOpen: () => {
        hideHoverCard();
        open();
      },
      onEnter: () => clearTimeout(hideTimer),
      onLeave: hideHoverCardSoon,
    },
  });
  shown = { component, element, owner: pill };
}
