// The details dialogs' Delete: asked first, then sent; a refused delete keeps the dialog open
// with its failure.
import { dialogs } from '$lib/stores/dialog-queue.svelte';

type ItemKind = 'task' | 'event';

const TEXTS: Record<ItemKind, { title: string; detail: string; failure: string }> = {
  task: {
    title: 'Delete Task',
    detail: 'This task will be permanently removed across all views and documents.',
    failure: 'The task could not be deleted.',
  },
  event: {
    title: 'Delete Event',
    detail: 'This event will be permanently removed across all views and calendars.',
    failure: 'The event could not be deleted.',
  },
};

/** 'kept' when the user said no, 'deleted' once the item is gone, else the failure text. */
export async function confirmItemDelete(
  kind: ItemKind,
  title: string,
  remove: () => Promise<boolean>,
): Promise<'kept' | 'deleted' | { failure: string }> {
  const texts = TEXTS[kind];
  const yes = await dialogs.confirm({
    title: texts.title,
    message: `Are you sure you want to delete ${kind} "${title}"?`,
    detail: texts.detail,
    confirmText: texts.title,
    variant: 'danger',
  });
  if (!yes) return 'kept';
  if (!(await remove())) return { failure: texts.failure };
  return 'deleted';
}
