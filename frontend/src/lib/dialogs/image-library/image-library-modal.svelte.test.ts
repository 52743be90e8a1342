import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import type { FakeBridge } from '$lib/client/fake-bridge';
import { fakeWorkspace } from '$lib/workspace/store-fixture';
import ImageLibraryModal from './ImageLibraryModal.svelte';

vi.mock('$lib/editor/nodes/compress-image', () => ({
  compressImageFile: async (file: File) => ({ dataUrl: 'data:image/png;base64,AAAA', filename: file.name, mimeType: 'image/png', width: 4, height: 3, sizeBytes: 3 }),
}));

let bridge: FakeBridge;
let shown: ReturnType<typeof mount> | null = null;
let library: Record<string, unknown>[] = [];
const inserted = vi.fn();
const closed = vi.fn();

beforeAll(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  ({ bridge } = fakeWorkspace());
  bridge.handle('get_image_library', () => library);
  bridge.handle('save_image', (args) => ({ id: `img_${library.length + 1}`, createdAt: 'Just now', ...args }));
  bridge.handle('delete_image', ({ imageId }) => {
    library = library.filter((image) => image.id !== imageId);
    return true;
  });
});
afterEach(() => {
  if (shown) unmount(shown);
  shown = null;
  inserted.mockClear();
  closed.mockClear();
  document.body.innerHTML = '';
});
afterAll(() => vi.restoreAllMocks());

async function open(images: Record<string, unknown>[]) {
  library = images;
  shown = mount(ImageLibraryModal, { target: document.body, props: { isOpen: true, onClose: closed, onInsertImage: inserted } });
  flushSync();
  await vi.waitFor(() => expect(document.body.textContent).not.toContain('Loading Workspace Image Library...'));
}

const button = (label: string) => [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === label)!;
const insertButton = () => button('Insert Image into Page');
const typeInto = (placeholder: string, value: string) => {
  const field = document.querySelector<HTMLInputElement>(`input[placeholder="${placeholder}"]`)!;
  field.value = value;
  field.dispatchEvent(new Event('input', { bubbles: true }));
  flushSync();
};

describe('the image library', () => {
  it('stores only the picture of a text file and a PNG dropped together, and selects it', async () => {
    await open([]);
    const files = [new File(['notes'], 'notes.txt', { type: 'text/plain' }), new File(['png'], 'shot.png', { type: 'image/png' })];
    const drop = new Event('drop', { bubbles: true, cancelable: true });
    Object.defineProperty(drop, 'dataTransfer', { value: { files } });
    document.querySelector('[role="dialog"] > div')!.dispatchEvent(drop);
    await vi.waitFor(() => expect(document.body.textContent).toContain('Selected: shot.png'));
    expect(bridge.calls.filter((call) => call.name === 'save_image').map((call) => (call.args as { filename: string }).filename)).toEqual(['shot.png']);
    expect(button('Library (1)')).toBeTruthy();
  });

  it('inserts the selection with its caption and width, and its id', async () => {
    await open([{ id: 'img_1', filename: 'chart.png', mimeType: 'image/png', data: 'data:image/png;base64,AAAA', createdAt: 'Just now' }]);
    typeInto('e.g. Figure 1: Architecture Overview', ' Figure 1 ');
    button('50% Width').click();
    flushSync();
    insertButton().click();
    expect(inserted).toHaveBeenCalledWith({ src: 'data:image/png;base64,AAAA', alt: 'chart', caption: 'Figure 1', width: '50%', alignment: 'center', imageId: 'img_1' });
    expect(closed).toHaveBeenCalled();
  });

  it('deleting the only image leaves the prompt and disables insertion', async () => {
    await open([{ id: 'img_1', filename: 'chart.png', mimeType: 'image/png', data: 'x', createdAt: 'Just now' }]);
    expect(insertButton().disabled).toBe(false);
    button('Delete from Library').click();
    await vi.waitFor(() => expect(document.body.textContent).toContain('Select an image from the library to view details and insert options.'));
    expect(insertButton().disabled).toBe(true);
  });

  it('inserts a web address with the alt text "Image" and no id', async () => {
    await open([]);
    button('Insert by URL').click();
    flushSync();
    expect(insertButton().disabled).toBe(true);
    typeInto('https://example.com/picture.png', '  http://127.0.0.1:9/p.png ');
    insertButton().click();
    expect(inserted).toHaveBeenCalledWith({ src: 'http://127.0.0.1:9/p.png', alt: 'Image', caption: '', width: '100%', alignment: 'center', imageId: null });
  });
});
