// Headings by text or slug: the outline, the omnisearch and the editor's links find a heading
// of a page with these.

import { headingSlug as editorSlug } from '$lib/editor/format/heading-slug';

/** The editor's anchor of a heading, so that the outline and the editor agree on every slug. */
export const headingSlug = (text: string | null | undefined): string => editorSlug(text ?? '');

const HEADINGS = 'h1, h2, h3, h4, h5, h6';

export function findHeadingElement(root: ParentNode | null | undefined, text: string | null | undefined): HTMLElement | null {
  if (!root || !text) return null;
  const wanted = text.replace(/^[#&]+/, '').trim();
  const slug = headingSlug(wanted);
  try {
    const escaped = CSS.escape(slug);
    const direct =
      root.querySelector<HTMLElement>(`h1#${escaped}, h2#${escaped}, h3#${escaped}, h4#${escaped}, h5#${escaped}, h6#${escaped}`) ??
      root.querySelector<HTMLElement>(`[data-heading-slug="${escaped}"]`);
    if (direct) return direct;
  } catch {
    // A slug no selector can hold: the scan below still finds the heading.
  }
  const lower = wanted.toLowerCase();
  for (const heading of root.querySelectorAll<HTMLElement>(HEADINGS)) {
    const own = heading.getAttribute('data-heading-slug') || heading.id || headingSlug(heading.textContent);
    if (own === slug || (heading.textContent ?? '').trim().toLowerCase() === lower) return heading;
  }
  return null;
}

const FLASH_CLASSES = ['ring-2', 'ring-mistic/40', 'bg-mistic/10', 'rounded-md', 'transition-all', 'duration-500'];
const FLASH_MS = 1_800;

/** Scrolls the element to the top of its scroll area and highlights it for a moment. */
export function flashScrollTo(element: HTMLElement | null | undefined): void {
  if (!element) return;
  element.scrollIntoView?.({ behavior: 'smooth', block: 'start' });
  element.classList.add(...FLASH_CLASSES);
  setTimeout(() => element.classList.remove('ring-2', 'ring-mistic/40', 'bg-mistic/10'), FLASH_MS);
}
