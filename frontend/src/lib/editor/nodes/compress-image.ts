// Shrinking a dropped or pasted picture before it is stored: drawn on a canvas and encoded as
// WebP, kept only when that is smaller and really WebP.

export interface CompressedImage {
  dataUrl: string;
  filename: string;
  mimeType: string;
  width: number;
  height: number;
  sizeBytes: number;
}

/** The browser pieces the compression uses; tests stub them. */
export interface ImageCanvas {
  readAsDataUrl(file: Blob): Promise<string>;
  /** the decoded picture and its natural size; rejects when it cannot be decoded */
  load(dataUrl: string): Promise<{ image: CanvasImageSource; width: number; height: number }>;
  /** the picture drawn and encoded, or null when there is no drawing context */
  encode(image: CanvasImageSource, width: number, height: number, type: string, quality: number): string | null;
}

export const browserCanvas: ImageCanvas = {
  readAsDataUrl: (file) =>
    new Promise((resolve, reject) => {
      const reader = new FileReader();
      reader.onload = () => resolve(String(reader.result ?? ''));
      reader.onerror = () => reject(reader.error ?? new Error('Failed to read image file'));
      reader.readAsDataURL(file);
    }),
  load: (dataUrl) =>
    new Promise((resolve, reject) => {
      const image = new Image();
      image.onload = () => resolve({ image, width: image.naturalWidth, height: image.naturalHeight });
      image.onerror = () => reject(new Error('Failed to load image for compression'));
      image.src = dataUrl;
    }),
  encode: (image, width, height, type, quality) => {
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d');
    if (!context) return null;
    context.drawImage(image, 0, 0, width, height);
    return canvas.toDataURL(type, quality);
  },
};

const payloadOf = (dataUrl: string) => {
  const comma = dataUrl.indexOf(',');
  return comma < 0 ? '' : dataUrl.slice(comma + 1);
};

const estimatedBytes = (dataUrl: string) => Math.floor((payloadOf(dataUrl).length * 3) / 4);

/** The name with its extension replaced, "image" when nothing is left of it. */
export function withExtension(name: string, extension: string): string {
  const stem = name.replace(/\.[^./\\]*$/, '');
  return `${stem || 'image'}${extension}`;
}

const isSvg = (file: File) => file.type === 'image/svg+xml' || /\.svg$/i.test(file.name);
const isGif = (file: File) => file.type === 'image/gif' || /\.gif$/i.test(file.name);

/**
 * The file ready for the image library. SVG and GIF are kept as read; others are re-encoded as
 * WebP when the encoder really gave WebP ("data:image/webp;base64," with a payload; WebKit may
 * answer PNG, or "data:," for a canvas it cannot encode) and that is smaller.
 */
export async function compressImageFile(file: File, quality = 0.85, canvas: ImageCanvas = browserCanvas): Promise<CompressedImage> {
  const dataUrl = await canvas.readAsDataUrl(file);
  const asRead = (width: number, height: number, mimeType: string): CompressedImage => ({
    dataUrl,
    filename: file.name,
    mimeType: file.type || mimeType,
    width,
    height,
    sizeBytes: file.size || estimatedBytes(dataUrl),
  });
  if (isSvg(file) || isGif(file)) {
    const fallback = isSvg(file) ? 'image/svg+xml' : 'image/gif';
    try {
      const { width, height } = await canvas.load(dataUrl);
      return asRead(width, height, fallback);
    } catch {
      return asRead(0, 0, fallback);
    }
  }
  try {
    const { image, width, height } = await canvas.load(dataUrl);
    if (!width || !height) return asRead(width, height, 'image/png');
    const encoded = canvas.encode(image, width, height, 'image/webp', quality);
    if (encoded === null) return asRead(width, height, 'image/png');
    const webp = encoded.startsWith('data:image/webp;base64,') && payloadOf(encoded) !== '';
    if (webp && payloadOf(encoded).length < payloadOf(dataUrl).length) {
      return {
        dataUrl: encoded,
        filename: withExtension(file.name, '.webp'),
        mimeType: 'image/webp',
        width,
        height,
        sizeBytes: estimatedBytes(encoded),
      };
    }
    return asRead(width, height, 'image/png');
  } catch {
    return asRead(0, 0, 'image/png');
  }
}
