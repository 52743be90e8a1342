import type { createLowlight } from 'lowlight';
import { LruCache } from '../lru-cache';

const NAMES: Record<string, string> = {
  typescript: 'TypeScript', ts: 'TypeScript', javascript: 'JavaScript', js: 'JavaScript',
  python: 'Python', py: 'Python', rust: 'Rust', rs: 'Rust', html: 'HTML', xml: 'XML', css: 'CSS',
  scss: 'SCSS', less: 'Less', json: 'JSON', sql: 'SQL', bash: 'Bash', sh: 'Bash', zsh: 'Bash',
  shell: 'Shell', c: 'C', cpp: 'C++', 'c++': 'C++', csharp: 'C#', 'c#': 'C#', cs: 'C#', go: 'Go',
  golang: 'Go', java: 'Java', kotlin: 'Kotlin', kt: 'Kotlin', swift: 'Swift', ruby: 'Ruby', rb: 'Ruby',
  php: 'PHP', yaml: 'YAML', yml: 'YAML', markdown: 'Markdown', md: 'Markdown', diff: 'Diff', lua: 'Lua',
  r: 'R', perl: 'Perl', ini: 'INI', graphql: 'GraphQL', wasm: 'WebAssembly',
};

/** The name shown for a language key, or null for none. */
export function languageDisplayName(key: string | null | undefined): string | null {
  const k = (key ?? '').trim().toLowerCase();
  if (!k || k === 'null' || k === 'undefined' || k === 'plaintext') return null;
  return NAMES[k] ?? k[0].toUpperCase() + k.slice(1);
}

/** The options of the language selector after the current value, as [value, label]. */
export const LANGUAGE_OPTIONS: ReadonlyArray<readonly [string, string]> = [
  ['auto', 'Auto-detect'], ['typescript', 'TypeScript'], ['javascript', 'JavaScript'], ['python', 'Python'],
  ['rust', 'Rust'], ['html', 'HTML'], ['css', 'CSS'], ['sql', 'SQL'], ['json', 'JSON'], ['bash', 'Bash'],
  ['go', 'Go'], ['cpp', 'C++'], ['csharp', 'C#'], ['java', 'Java'], ['markdown', 'Markdown'], ['yaml', 'YAML'],
];

function looksLikeJson(t: string): boolean {
  const wrapped = (t.startsWith('{') && t.endsWith('}')) || (t.startsWith('[') && t.endsWith(']'));
  if (!wrapped) return false;
  try {
    JSON.parse(t);
    return true;
  } catch {
    return false;
  }
}

const RULES: ReadonlyArray<readonly [string, (t: string) => boolean]> = [
  ['json', looksLikeJson],
  ['html', (t) =>
    /^\s*<(!DOCTYPE|html|div|span|p|a|ul|ol|table|h[1-6]|svg|script|style|form|input|button)/i.test(t) ||
    (/<[a-z][\s\S]*>/i.test(t) && /<\/[a-z]+>/i.test(t))],
  ['sql', (t) => /\b(SELECT|INSERT INTO|UPDATE|DELETE FROM|CREATE TABLE|ALTER TABLE|DROP TABLE|JOIN|WHERE|GROUP BY|ORDER BY)\b/i.test(t)],
  ['python', (t) => /\bdef\s+\w+\s*\(|\bimport\s+\w+|\bfrom\s+\w+\s+import|\bif\s+__name__\s*==|\bprint\s*\(|\bclass\s+\w+(\(.*\))?:/.test(t)],
  ['rust', (t) => /\bfn\s+\w+|\blet\s+mut\s+|\bpub\s+fn|\bimpl\s+|\buse\s+std::|\bprintln!/.test(t)],
  ['go', (t) => /\bpackage\s+\w+|\bfunc\s+(\(\w+\s+\*?\w+\)\s+)?\w+\(|\bimport\s+\(|\bfmt\.Print/.test(t)],
  ['cpp', (t) => /#include\s*[<"]/.test(t) || /\bint\s+main\s*\(|\bstd::|\bprintf\s*\(|\bcout\s*<<|\bcin\s*>>/.test(t)],
  ['bash', (t) => /^#!\/bin\/(bash|sh|zsh)|^\$\s+\w+|\b(sudo|chmod|mkdir|cd|echo|grep|npm run|pnpm|yarn|git commit|git add)\b/.test(t)],
  ['css', (t) => /^[.#]?[\w-]+\s*\{[\s\S]*[a-z-]+:\s*[^;]+;/m.test(t) || /@media|@keyframes/.test(t) || /@import\s+['"]/.test(t)],
  ['typescript', (t) => /\b(interface|type|enum)\s+\w+|\bas\s+\w+|\b<[A-Z]\w*(\s+[^>]+)?\/?>|\bexport\s+default\s+function|\bconst\s+\w+:\s*\w+/.test(t)],
  ['javascript', (t) => /\b(const|let|var)\s+\w+|\bfunction\s*\w*\(|\b=>\s*\{|\bimport\s+.*from|\bexport\s+default|\bconsole\.log\(/.test(t)],
  ['markdown', (t) => /^#+\s+|^-\s+|^\[.*\]\(.*\)/m.test(t)],
];

type Lowlight = ReturnType<typeof createLowlight>;

const detected = new LruCache<string, string | null>(200);

/** The language a code text looks like, or null. */
export function detectProgrammingLanguage(text: string, lowlight?: Lowlight): string | null {
  const t = text.trim();
  if (t.length < 4) return null;
  return detected.through(t, () => {
    for (const [language, test] of RULES) if (test(t)) return language;
    if (!lowlight) return null;
    const result = lowlight.highlightAuto(t);
    const language = result.data?.language;
    const relevance = result.data?.relevance ?? 0;
    return language && language !== 'plaintext' && relevance >= 3 ? language : null;
  });
}
