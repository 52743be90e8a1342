/**
 * Escaping of prose for the Markdown writer: whatever a user typed must read back as the same
 * characters, never as formatting, math, HTML, an entity or a shortcode.
 */

const INLINE_SPECIAL = /[`*\\~[\]_$]/g;
const ENTITY_LIKE = /&(?=#?[A-Za-z0-9]+;)/g;

export interface EscapeContext {
  /** the text starts a line of the block (block markers must be escaped) */
  startOfLine: boolean;
  /** inside a pipe table cell, where "|" separates cells */
  inTable: boolean;
}

function escapeInline(text: string, inTable: boolean): string {
  let out = text.replace(INLINE_SPECIAL, (m, i: number) =>
    m === '_' && i > 0 && i + 1 < text.length && /\w/.test(text[i - 1]) && /\w/.test(text[i + 1]) ? m : '\\' + m,
  );
  if (inTable) out = out.replace(/\|/g, '\\|');
  return out.replace(ENTITY_LIKE, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}

function escapeLineStart(text: string): string {
  return text
    .replace(/^(\+(?=\s|$)|-|=+(?=[ \t]*$))/, '\\$1')
    .replace(/^(#{1,6})(?=\s|$)/, '\\$1')
    .replace(/^(\d+)([.)])(?=\s|$)/, '$1\\$2')
    .replace(/^:::/, '\\:::')
    .replace(/^[ \t]/, (ws) => (ws === '\t' ? '&#9;' : '&#32;'));
}

export function escapeMarkdownText(text: string, ctx: EscapeContext): string {
  const out = escapeInline(text, ctx.inTable);
  return ctx.startOfLine ? escapeLineStart(out) : out;
}

/** Trailing white space of a line would be dropped by the reader: its last character is kept as a reference. */
export function protectTrailingSpace(out: string): string {
  const last = out[out.length - 1];
  if (last !== ' ' && last !== '\t') return out;
  return out.slice(0, -1) + (last === '\t' ? '&#9;' : '&#32;');
}
