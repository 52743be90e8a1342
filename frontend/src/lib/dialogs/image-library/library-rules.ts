// The image library's records as the dialog shows them: sizes, dates, names, the filter, the
// files it takes, and the result handed to whoever opened it.
import type { ImageInput } from '$lib/client/api-workspace';

/** A stored image: what was sent to be stored, with its id and when it was added. */
export interface LibraryImage extends Required<ImageInput> {
  id: string;
  createdAt: string;
}

export type ImageWidth = '100%' | '75%' | '50%' | '25%';
export type ImageAlignment = 'left' | 'center' | 'right';

export interface InsertedImage {
  src: string;
  alt: string;
  caption: string;
  width: ImageWidth;
  alignment: ImageAlignment;
  imageId: string | null;
}

const UNITS = ['B', 'KB', 'MB', 'GB'];
const IMAGE_NAME = /\.(png|jpe?g|webp|gif|svg|bmp)$/i;

const numberOrNull = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) && value > 0 ? value : null);

/** A record from the native side, with every field of the type the dialog reads. */
export function libraryImage(row: Record<string, unknown>): LibraryImage {
  return {
    id: String(row.id ?? ''),
    filename: String(row.filename ?? ''),
    mimeType: String(row.mimeType ?? ''),
    data: String(row.data ?? ''),
    width: numberOrNull(row.width),
    height: numberOrNull(row.height),
    sizeBytes: numberOrNull(row.sizeBytes),
    createdAt: String(row.createdAt ?? ''),
  };
}

/** "0 B", "512 B", "1.5 KB", "2 MB": one decimal, a trailing zero dropped. */
export function formatSize(bytes: number | null | undefined): string {
  if (!bytes || bytes <= 0) return '0 B';
  const exponent = Math.min(Math.floor(Math.log(bytes) / Math.log(1024)), UNITS.length - 1);
  const value = Number((bytes / 1024 ** exponent).toFixed(1));
  return `${value} ${UNITS[exponent]}`;
}

/** The date in the locale's short month, day and year form; a text that is no date as it is. */
export function formatDate(text: string): string {
  const date = new Date(text);
  if (!text || Number.isNaN(date.getTime())) return text;
  return date.toLocaleDateString(undefined, { month: 'short', day: 'numeric', year: 'numeric' });
}

export const baseName = (filename: string) => filename.replace(/\.[^.]*$/, '');

export function filterImages(images: LibraryImage[], filter: string): LibraryImage[] {
  const text = filter.trim().toLowerCase();
  if (!text) return images;
  return images.filter((image) => image.filename.toLowerCase().includes(text) || image.mimeType.toLowerCase().includes(text));
}

export const isImageFile = (file: File) => file.type.startsWith('image/') || IMAGE_NAME.test(file.name);

export const typeChip = (mimeType: string) => (mimeType.includes('/') ? mimeType.split('/')[1] : '') || 'IMAGE';
