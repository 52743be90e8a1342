/**
 * The anchor of a heading without an explicit id. Letters outside ASCII are dropped on
 * purpose: anchors must stay stable whatever the note's language.
 */
export function headingSlug(text: string): string {
  return text
    .toLowerCase()
    .trim()
    .replace(/[^a-z0-9_\s-]/g, '')
    .replace(/[\s_-]+/g, '-')
    .replace(/^-+|-+$/g, '');
}
