// The page covers offered by the picker, and how a stored cover value is shown.
import { safeCoverGradient } from '../format/style-values';

export interface CoverChoice {
  title: string;
  value: string;
}

export const COVER_IMAGES: CoverChoice[] = ['Blue', 'Orange', 'Rose', 'Teal', 'Green'].map((name) => ({
  title: `Abstract ${name}`,
  value: `/images/backgrounds/abstract-${name.toLowerCase()}.jpg`,
}));

export const COVER_GRADIENTS: CoverChoice[] = [
  { title: 'Kestry Night', value: 'linear-gradient(to right, #1B365D, #7A2048)' },
  { title: 'Mistic Sunset', value: 'linear-gradient(to right, #E55285, #7A2048)' },
  { title: 'Midnight Ink', value: 'linear-gradient(to right, #0F172A, #1E293B)' },
  { title: 'Emerald Forest', value: 'linear-gradient(to right, #065F46, #047857)' },
  { title: 'Amber Glow', value: 'linear-gradient(to right, #B45309, #D97706)' },
];

export type CoverLook = { kind: 'image'; src: string } | { kind: 'gradient'; background: string | null };

/**
 * A gradient value becomes the banner's background only in the form the style rules accept
 * (a note's stored cover could otherwise carry any CSS); anything else is an image address.
 */
export function coverLook(value: string): CoverLook {
  if (value.trimStart().toLowerCase().startsWith('linear-gradient')) {
    const safe = safeCoverGradient(value);
    return { kind: 'gradient', background: safe?.toLowerCase().startsWith('linear-gradient') ? safe : null };
  }
  return { kind: 'image', src: value };
}
