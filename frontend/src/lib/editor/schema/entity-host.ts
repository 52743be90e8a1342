// What the editor's task and event entities need from the rest of the program: the planner's
// commands, the store's planner caches and notices, the open page and the details dialogs.
// The page editor hands one in; a headless editor has none and its entities only draw.
import type { Editor } from '@tiptap/core';

type PlannerItem = Record<string, unknown>;

export interface EntityPlannerApi {
  createScopedTask(task: PlannerItem): Promise<PlannerItem | null>;
  updateScopedTask(task: PlannerItem): Promise<boolean>;
  getTaskById(id: string): Promise<PlannerItem | null>;
  createScopedEvent(event: PlannerItem): Promise<PlannerItem | null>;
  updateScopedEvent(event: PlannerItem): Promise<PlannerItem | null>;
  getEventById(id: string): Promise<PlannerItem | null>;
  addItemPage(itemId: string, itemType: string, pageId: string): Promise<boolean>;
}

export interface EntityStoreNotices {
  readonly scopedTasks: readonly PlannerItem[];
  readonly scopedEvents: readonly PlannerItem[];
  notifyTaskUpdated(change: { id: string } & PlannerItem): void;
  notifyEventUpdated(change: { id: string } & PlannerItem): void;
}

export interface EntityHost {
  api: EntityPlannerApi;
  store: EntityStoreNotices;
  /** the page open in the store's active pane, or null */
  activePath(): string | null;
  openTaskModal(id: string): void;
  openEventModal(id: string): void;
}

/** The host the editor was made with (the planner extension's option), or null. */
export function entityHostOf(editor: Editor): EntityHost | null {
  const extension = editor.extensionManager.extensions.find((e) => e.name === 'plannerLink');
  return (extension?.options as { host?: EntityHost | null } | undefined)?.host ?? null;
}

/** A page that planner items may be linked to: not a pinned or blank tab. */
export const linkablePage = (path: string | null | undefined): path is string => !!path && !path.startsWith('__');
