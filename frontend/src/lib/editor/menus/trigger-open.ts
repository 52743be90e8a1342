// Whether a typed key opens one of the trigger menus at the cursor.
import type { EditorState } from '@tiptap/pm/state';
import type { KeyLike, MenuKind } from './menu-keys';

const NO_MENUS = new Set(['codeBlock', 'mathBlock']);

function inCodeOrMath(state: EditorState): boolean {
  const { $from } = state.selection;
  for (let d = $from.depth; d > 0; d--) if (NO_MENUS.has($from.node(d).type.name)) return true;
  return state.selection.$from.marks().some((m) => m.type.name === 'code');
}

const textBefore = (state: EditorState) => {
  const { $from } = state.selection;
  return $from.parent.textBetween(0, $from.parentOffset, undefined, '\ufffc');
};

const afterSpace = (state: EditorState) => {
  const before = textBefore(state);
  return before === '' || /\s$/.test(before);
};

export type Opening = { kind: MenuKind; anchor: number } | { kind: 'entity-selection' } | null;

/** What the key opens, and where its trigger character lands. */
export function menuOpening(state: EditorState, event: KeyLike): Opening {
  if (event.ctrlKey || event.metaKey || event.altKey || inCodeOrMath(state)) return null;
  const { empty, from } = state.selection;
  switch (event.key) {
    case '/':
      return empty && afterSpace(state) ? { kind: 'slash', anchor: from } : null;
    case '@':
      if (!empty) return { kind: 'entity-selection' };
      return afterSpace(state) ? { kind: 'entity', anchor: from } : null;
    case '#':
      return empty && afterSpace(state) ? { kind: 'tag', anchor: from } : null;
    case '[':
      return empty && textBefore(state).endsWith('[') ? { kind: 'link', anchor: from - 1 } : null;
    default:
      return null;
  }
}
