import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';

/**
 * Where the browser has no scroll anchoring (it shows as a style without `overflowAnchor`, as
 * in WebKit), ProseMirror keeps the view steady itself: it measures an element on screen
 * before and after every update, which lays the whole document out inside each transaction
 * (most of a second for a large note, on load and on every key). The page keeps its own
 * scroll position (the cursor is brought into view, a loaded note starts at the top), so the
 * view is told anchoring is there and that measuring is skipped.
 */
export const ScrollAnchoring = Extension.create({
  name: 'scrollAnchoring',

  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: new PluginKey('scrollAnchoring'),
        view(view) {
          const style = view.dom.style as CSSStyleDeclaration & { overflowAnchor?: string };
          if (style.overflowAnchor == null) Object.defineProperty(style, 'overflowAnchor', { value: 'auto', configurable: true });
          return {};
        },
      }),
    ];
  },
});
