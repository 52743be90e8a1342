import { describe, expect, it } from 'vitest';
import { baseName, filterImages, formatDate, formatSize, isImageFile, libraryImage, typeChip } from './library-rules';

describe('library sizes', () => {
  it.each([
    [0, '0 B'],
    [null, '0 B'],
    [1, '1 B'],
    [1023, '1023 B'],
    [1024, '1 KB'],
    [1536, '1.5 KB'],
    [1024 * 1024 - 1, '1024 KB'],
    [5 * 1024 * 1024, '5 MB'],
    [3.25 * 1024 ** 3, '3.3 GB'],
    [2 * 1024 ** 4, '2048 GB'],
  ])('%s bytes read %s', (bytes, text) => expect(formatSize(bytes)).toBe(text));
});

describe('the library records', () => {
  const images = [
    libraryImage({ id: 'a', filename: 'Chart.PNG', mimeType: 'image/png' }),
    libraryImage({ id: 'b', filename: 'photo.jpg', mimeType: 'image/webp' }),
  ];

  it.each([
    ['webp', ['b']],
    ['  chart ', ['a']],
    ['IMAGE/', ['a', 'b']],
    ['gif', []],
  ])('the filter %j keeps %j', (filter, ids) => expect(filterImages(images, filter).map((i) => i.id)).toEqual(ids));

  it('shows a date that is no date unchanged, and names without their last extension', () => {
    expect(formatDate('Just now')).toBe('Just now');
    expect(formatDate('2026-03-04T10:00:00Z')).toMatch(/2026/);
    expect([baseName('a.b.png'), baseName('plain'), typeChip('image/svg+xml'), typeChip('')]).toEqual(['a.b', 'plain', 'svg+xml', 'IMAGE']);
  });

  it.each([
    ['shot.png', '', true],
    ['notes.txt', 'text/plain', false],
    ['scan.BMP', '', true],
    ['blob', 'image/avif', true],
  ])('%s (%s) is an image file: %s', (name, type, taken) => expect(isImageFile(new File(['x'], name, { type }))).toBe(taken));
});
