import { describe, expect, it } from 'vitest';
import { DialogQueue } from './dialog-queue.svelte';

describe('dialog queue', () => {
  it('shows requests one at a time; cancelling the first shows the second', async () => {
    const queue = new DialogQueue();
    const first = queue.confirm('Delete this page?');
    const second = queue.confirm({ message: 'Keep going?', title: 'Next' });
    expect(queue.active?.message).toBe('Delete this page?');
    expect(queue.queue).toHaveLength(1);
    queue.handleCancel();
    expect(queue.active?.title).toBe('Next');
    await expect(first).resolves.toBe(false);
    queue.handleConfirm();
    await expect(second).resolves.toBe(true);
    expect(queue.isOpen).toBe(false);
  });

  it.each([
    ['Delete "Notes"?', undefined, 'danger', 'Confirm Deletion', 'Delete'],
    ['This removes it permanently', undefined, 'danger', 'Confirm Deletion', 'Delete'],
    ['The folder contains existing files.', undefined, 'warning', 'Confirm Action', 'Continue'],
    ['Open it?', undefined, 'info', 'Confirmation', 'Continue'],
    ['Open it?', 'danger', 'danger', 'Confirm Deletion', 'Delete'],
  ] as const)('confirm(%j) picks variant and labels', (message, variant, expected, title, confirmText) => {
    const queue = new DialogQueue();
    void queue.confirm({ message, variant });
    expect(queue.active).toMatchObject({ variant: expected, title, confirmText, cancelText: 'Cancel' });
  });

  it('gives alerts and prompts their defaults', async () => {
    const queue = new DialogQueue();
    const alerted = queue.alert('Saved');
    expect(queue.active).toMatchObject({ type: 'alert', title: 'Notice', confirmText: 'OK', variant: 'info' });
    expect(queue.active?.cancelText).toBeUndefined();
    queue.handleConfirm();
    await expect(alerted).resolves.toBeUndefined();

    const asked = queue.prompt({ message: 'Name?', defaultValue: 'Untitled' });
    expect(queue.active).toMatchObject({ title: 'Input Required', confirmText: 'Save', inputValue: 'Untitled' });
    queue.handleCancel();
    await expect(asked).resolves.toBeNull();
  });

  it('keeps a prompt open while its validation fails', async () => {
    const queue = new DialogQueue();
    const answer = queue.prompt({ validate: (value) => (value.trim() ? null : 'A name is needed') });
    queue.handleConfirm();
    expect(queue.active?.inputError).toBe('A name is needed');
    queue.active!.inputValue = 'Plans';
    queue.handleConfirm();
    await expect(answer).resolves.toBe('Plans');
    expect(queue.active).toBeNull();
  });
});
