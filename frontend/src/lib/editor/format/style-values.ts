/**
 * The only values the note's own elements put into a `style` attribute. Anything read from a
 * note (or typed into an attribute) that is not one of these falls back to the default, so a
 * stored text can never smuggle other CSS through our elements.
 */

const LENGTH = /^(?:\d+(?:\.\d+)?|\.\d+)(?:%|px|rem|em)$/;
const HEX = /^#(?:[0-9a-f]{3}|[0-9a-f]{4}|[0-9a-f]{6}|[0-9a-f]{8})$/i;
const RGB = /^rgba?\(\s*[\d.]+%?\s*(?:,\s*[\d.]+%?\s*){2}(?:,\s*[\d.]+%?\s*)?\)$/i;
const RGB_SPACED = /^rgba?\(\s*[\d.]+%?(?:\s+[\d.]+%?){2}(?:\s*\/\s*[\d.]+%?)?\s*\)$/i;
const NAMED = /^[a-z]{3,30}$/i;

/** A CSS length in %, px, rem or em, or "auto" when allowed. */
export function safeLength(value: unknown, fallback: string, allowAuto = true): string {
  const v = typeof value === 'string' ? value.trim().toLowerCase() : '';
  if (allowAuto && v === 'auto') return v;
  return LENGTH.test(v) ? v : fallback;
}

export function safeKeyword<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  const v = typeof value === 'string' ? (value.trim().toLowerCase() as T) : fallback;
  return allowed.includes(v) ? v : fallback;
}

/** A colour as #hex, rgb()/rgba() or a colour name; null when it is none of these. */
export function safeColour(value: unknown): string | null {
  const v = typeof value === 'string' ? value.trim() : '';
  if (HEX.test(v) || RGB.test(v) || RGB_SPACED.test(v)) return v;
  if (NAMED.test(v) && !['inherit', 'initial', 'unset', 'revert', 'expression'].includes(v.toLowerCase())) return v;
  return null;
}

/** A cover value: a linear-gradient(...) without ; { } or url(, or a colour. */
export function safeCoverGradient(value: unknown): string | null {
  const v = typeof value === 'string' ? value.trim() : '';
  if (/^linear-gradient\([^;{}]*\)$/i.test(v) && !/url\s*\(|expression|\\/i.test(v)) {
    let depth = 0;
    for (const ch of v) {
      if (ch === '(') depth++;
      else if (ch === ')' && --depth < 0) return null;
    }
    return depth === 0 ? v : null;
  }
  return safeColour(v);
}

export const ALIGNMENTS = ['left', 'center', 'right'] as const;
export const VERTICAL_ALIGNMENTS = ['top', 'middle', 'bottom'] as const;
