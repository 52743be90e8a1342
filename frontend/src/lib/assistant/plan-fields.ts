// Reading a plan's parameters: the model writes either snake_case or camelCase keys, and any of
// them may be missing or of the wrong kind.
export type Params = Record<string, unknown>;

/** The first of `keys` that holds a non-empty text. */
export function text(params: Params, ...keys: string[]): string | undefined {
  for (const key of keys) {
    const value = params[key];
    if (typeof value === 'string' && value !== '') return value;
  }
  return undefined;
}

/** The first of `keys` that is set at all (false and 0 count). */
export function given(params: Params, ...keys: string[]): unknown {
  for (const key of keys) if (params[key] !== undefined && params[key] !== null) return params[key];
  return undefined;
}

export const entries = (value: unknown): Params[] =>
  Array.isArray(value) ? value.filter((v): v is Params => typeof v === 'object' && v !== null && !Array.isArray(v)) : [];

/** The operations of a tags or files plan: its `operations` list, else the parameters as one. */
export const operationsOf = (params: Params): Params[] => (Array.isArray(params.operations) ? entries(params.operations) : [params]);

export const opOf = (operation: Params) => text(operation, 'op', 'action') ?? '';

/** The page a planner plan links to. */
export const pageOf = (params: Params) => text(params, 'page_id', 'node_id', 'nodeId');

export const tagIdsOf = (operation: Params): string[] => {
  const ids = given(operation, 'tags', 'tag_ids');
  return Array.isArray(ids) ? ids.map(String) : [];
};

/** The text a page write or a new page brings. */
export const contentOf = (params: Params) => text(params, 'markdown_content', 'content', 'html_content') ?? '';
