// Clicks on links in the editor: wikilinks and tags (the revealer's decorations) and ordinary
// links. The editor never opens a link by itself.
import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';

export interface LinkClickHost {
  follow(target: string, pageId: string, headingSlug: string): void;
  /** an address outside the workspace, for the system's opener */
  openExternal(url: string): void;
  clickTag(name: string): void;
}

const EXTERNAL = /^(?:https?|mailto|tel):/i;

const decoded = (text: string) => {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
};

/** Handles a click on `target`; true when it was on a link of any kind. */
export function linkClick(target: EventTarget | null, host: LinkClickHost): boolean {
  if (!(target instanceof Element)) return false;
  const wikilink = target.closest<HTMLElement>('.kestry-wikilink');
  if (wikilink) {
    const { target: linkTarget, pageId, headingSlug } = wikilink.dataset;
    host.follow(linkTarget ?? wikilink.textContent ?? '', pageId ?? '', headingSlug ?? '');
    return true;
  }
  const anchor = target.closest<HTMLAnchorElement>('a[href]');
  if (anchor) {
    const href = anchor.getAttribute('href') ?? '';
    if (EXTERNAL.test(href)) host.openExternal(href);
    else if (/^kestry:\/\//i.test(href)) host.follow(decoded(href.replace(/^kestry:\/\/(?:page\/)?/i, '')), '', '');
    else host.follow(decoded(href), '', '');
    return true;
  }
  const tag = target.closest<HTMLElement>('.kestry-editor-tag');
  if (tag) {
    host.clickTag((tag.dataset.tag ?? tag.textContent ?? '').replace(/^#+/, '').toLowerCase());
    return true;
  }
  return false;
}

export const LinkClicks = Extension.create<{ host: LinkClickHost | null }>({
  name: 'linkClicks',

  addOptions() {
    return { host: null };
  },

  addProseMirrorPlugins() {
    const host = this.options.host;
    if (!host) return [];
    // The press puts the cursor into a wikilink, which the revealer then draws as editable
    // text: the click is read from the element that was pressed, not from the redrawn one.
    let pressed: EventTarget | null = null;
    return [
      new Plugin({
        key: new PluginKey('linkClicks'),
        props: {
          handleDOMEvents: {
            mousedown: (_view, event) => {
              pressed = event.button === 0 ? event.target : null;
              return false;
            },
          },
          handleClick: (_view, _pos, event) => {
            const target = pressed ?? event.target;
            pressed = null;
            return linkClick(target, host);
          },
        },
      }),
    ];
  },
});
