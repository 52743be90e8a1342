// The open trigger menu of one editor: which one, where its trigger was typed, the query typed
// after it, the highlighted row and where the list is drawn. One owner per editor.
import type { MenuKind } from './menu-keys';
import type { MenuRow } from './menu-rows';

export type EntityMode = 'root' | 'task' | 'event';

export interface MenuPlace {
  top: number;
  left: number;
  /** the list grows upwards from `top` */
  above: boolean;
}

export class TriggerMenu {
  kind = $state<MenuKind | null>(null);
  anchor = $state<number | null>(null);
  query = $state('');
  index = $state(0);
  place = $state<MenuPlace>({ top: 60, left: 24, above: false });
  /** the task and event menu: its mode, its own search and the search's highlight */
  mode = $state<EntityMode>('root');
  search = $state('');
  searchIndex = $state(-1);
  /**
   * Counts the openings, not reactive: what a list takes from the rest of the page (its tags,
   * pages and headings) holds while one opening is typed into, so it is worked out once each.
   */
  opening = 0;

  readonly rows: MenuRow[] = $derived.by(() => (this.kind ? this.rowsOf(this.kind, this.query, this) : []));

  constructor(private readonly rowsOf: (kind: MenuKind, query: string, menu: TriggerMenu) => MenuRow[]) {}

  open(kind: MenuKind, anchor: number | null, place: MenuPlace, query = ''): void {
    this.opening += 1;
    this.kind = kind;
    this.anchor = anchor;
    this.query = query;
    this.index = 0;
    this.place = place;
    this.mode = 'root';
    this.search = '';
    this.searchIndex = -1;
  }

  close(): void {
    this.kind = null;
    this.anchor = null;
    this.query = '';
  }

  get highlighted(): MenuRow | undefined {
    return this.rows[this.index];
  }
}
