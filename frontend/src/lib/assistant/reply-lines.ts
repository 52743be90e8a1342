// The chat's mini renderer: a reply split into lines and inline runs (bold, italic, code) that
// the panel draws as text nodes, so nothing in a reply is ever read as markup.
export type Run = { kind: 'text' | 'bold' | 'italic' | 'code'; text: string };
export type ReplyLine =
  | { kind: 'heading3' | 'heading2' | 'bullet' | 'plain'; runs: Run[] }
  | { kind: 'spacer' };

const INLINE = /\*\*([^*]+)\*\*|\*([^*]+)\*|`([^`]+)`/g;

export function inlineRuns(line: string): Run[] {
  const runs: Run[] = [];
  let last = 0;
  for (const match of line.matchAll(INLINE)) {
    if (match.index > last) runs.push({ kind: 'text', text: line.slice(last, match.index) });
    if (match[1] !== undefined) runs.push({ kind: 'bold', text: match[1] });
    else if (match[2] !== undefined) runs.push({ kind: 'italic', text: match[2] });
    else runs.push({ kind: 'code', text: match[3] });
    last = match.index + match[0].length;
  }
  if (last < line.length) runs.push({ kind: 'text', text: line.slice(last) });
  return runs;
}

export function replyLines(reply: string): ReplyLine[] {
  return reply.split('\n').map((line): ReplyLine => {
    if (line.startsWith('### ')) return { kind: 'heading3', runs: inlineRuns(line.slice(4)) };
    if (line.startsWith('## ')) return { kind: 'heading2', runs: inlineRuns(line.slice(3)) };
    if (line.startsWith('- ') || line.startsWith('* ')) return { kind: 'bullet', runs: inlineRuns(line.slice(2)) };
    if (line.trim() === '') return { kind: 'spacer' };
    return { kind: 'plain', runs: inlineRuns(line) };
  });
}
