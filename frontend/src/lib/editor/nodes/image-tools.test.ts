import { describe, expect, test } from 'vitest';
import { compressImageFile, type ImageCanvas } from './compress-image';
import { resizedBox, sliderPercent, type ResizeHandle } from './image-resize';

const PNG_READ = 'data:image/png;base64,' + 'A'.repeat(400);

/** A canvas whose decoder and encoder answer as given. */
function canvas(encoded: string | null, size = { width: 640, height: 480 }, decodes = true, read = PNG_READ): ImageCanvas {
  return {
    readAsDataUrl: async () => read,
    load: async () => {
      if (!decodes) throw new Error('Failed to load image for compression');
      return { image: {} as CanvasImageSource, ...size };
    },
    encode: () => encoded,
  };
}

const file = (name: string, type: string, size = 300) => new File([new Uint8Array(size)], name, { type });

describe('compressImageFile', () => {
  test.each([
    ['smaller WebP is kept, renamed', canvas('data:image/webp;base64,' + 'B'.repeat(100)), { filename: 'photo.webp', mimeType: 'image/webp', sizeBytes: 75, width: 640 }],
    ['larger WebP keeps the file as read', canvas('data:image/webp;base64,' + 'B'.repeat(900)), { filename: 'photo.png', mimeType: 'image/png', dataUrl: PNG_READ, sizeBytes: 300 }],
    ['PNG answered for WebP keeps the file as read', canvas('data:image/png;base64,' + 'C'.repeat(10)), { filename: 'photo.png', dataUrl: PNG_READ }],
    ['"data:," keeps the file as read', canvas('data:,'), { filename: 'photo.png', dataUrl: PNG_READ, width: 640 }],
    ['an empty WebP payload keeps the file as read', canvas('data:image/webp;base64,'), { dataUrl: PNG_READ }],
    ['no drawing context keeps the file as read', canvas(null), { dataUrl: PNG_READ, width: 640 }],
    ['an undecodable file is kept without size', canvas('data:image/webp;base64,B', undefined, false), { dataUrl: PNG_READ, width: 0, height: 0 }],
  ])('%s', async (_name, stub, expected) => {
    expect(await compressImageFile(file('photo.png', 'image/png'), 0.85, stub)).toMatchObject(expected);
  });

  test.each([
    ['SVG', file('logo.svg', ''), 'image/svg+xml'],
    ['GIF', file('anim.gif', 'image/gif'), 'image/gif'],
  ])('%s is only read and measured', async (_name, f, mimeType) => {
    const read = `data:${mimeType};base64,QUJD`;
    const result = await compressImageFile(f, 0.85, canvas('data:image/webp;base64,B', { width: 32, height: 16 }, true, read));
    expect(result).toEqual({ dataUrl: read, filename: f.name, mimeType, width: 32, height: 16, sizeBytes: 300 });
  });

  test('a name with no stem is stored as "image.webp"', async () => {
    const result = await compressImageFile(file('.png', 'image/png'), 0.85, canvas('data:image/webp;base64,B'));
    expect(result.filename).toBe('image.webp');
  });
});

describe('resize handles', () => {
  const start = { width: 400, height: 300, containerWidth: 800 };
  test.each<[ResizeHandle, number, number, { width: number; height: number | null; percent: number }]>([
    ['e', -1000, 0, { width: 120, height: null, percent: 15 }],
    ['e', 5000, 0, { width: 800, height: null, percent: 100 }],
    ['w', -100, 0, { width: 500, height: null, percent: 63 }],
    ['s', 0, -1000, { width: 400, height: 60, percent: 50 }],
    ['n', 0, -5000, { width: 400, height: 1400, percent: 50 }],
    ['se', 100, 50, { width: 500, height: 350, percent: 63 }],
  ])('%s dragged by (%d, %d)', (handle, dx, dy, expected) => {
    expect(resizedBox(handle, start, dx, dy)).toEqual(expected);
  });

  test.each([
    ['60%', 800, 60],
    ['400px', 800, 50],
    ['10px', 800, 15],
    ['wide', 400, 100],
  ])('the slider starts at %s in %d px as %d', (width, container, percent) => {
    expect(sliderPercent(width, container)).toBe(percent);
  });
});
