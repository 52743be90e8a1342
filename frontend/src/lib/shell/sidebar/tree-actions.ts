// Deleting from the page tree and the favourites: the question first, and when the delete
// fails, what failed and why (the item stays, so the user can try again).
import { dialogs } from '$lib/stores/dialog-queue.svelte';
import { workspace } from '$lib/workspace';
import { lastSegment, withoutMd } from '$lib/tree/tree-rules';

const ONE_DETAIL = 'This item will be permanently removed from your workspace.';

export function alertFailedDeletes(failed: Array<{ path: string; error: string }>): void {
  if (failed.length === 0) return;
  const names = failed.map((f) => `"${withoutMd(lastSegment(f.path))}"`).join(', ');
  void dialogs.alert({
    title: 'Delete Failed',
    message: `Could not delete ${names}. Nothing else was changed; you can try again.`,
    detail: [...new Set(failed.map((f) => f.error))].join('\n'),
    variant: 'danger',
  });
}

async function deleteAndReport(path: string): Promise<void> {
  try {
    await workspace.pages.deleteFile(path);
  } catch (error) {
    console.error('Failed to delete item:', error);
    alertFailedDeletes([{ path, error: String(error) }]);
  }
}

/** Asks about one item, then deletes it. `title` and `message` default to the tree's wording. */
export async function confirmDelete(path: string, name: string, wording?: { title: string; message: string }): Promise<void> {
  const yes = await dialogs.confirm({
    title: wording?.title ?? 'Delete Item',
    message: wording?.message ?? `Are you sure you want to delete "${name}"?`,
    detail: ONE_DETAIL,
    confirmText: 'Delete',
    variant: 'danger',
  });
  if (yes) await deleteAndReport(path);
}

export async function confirmDeleteSelection(): Promise<void> {
  const selected = workspace.tree.treeSelectedPaths;
  if (selected.length === 0) return;
  const many = selected.length > 1;
  const yes = await dialogs.confirm({
    title: many ? 'Delete Selected Items' : 'Delete Item',
    message: many
      ? `Are you sure you want to delete ${selected.length} selected items?`
      : `Are you sure you want to delete "${withoutMd(lastSegment(selected[0]))}"?`,
    detail: many ? 'These items will be permanently removed from your workspace.' : ONE_DETAIL,
    confirmText: 'Delete',
    variant: 'danger',
  });
  if (yes) alertFailedDeletes(await workspace.pages.deleteSelectedTreeItems());
}
