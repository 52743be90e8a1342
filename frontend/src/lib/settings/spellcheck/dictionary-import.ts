// Word lists read from a file the user imports: the words by the file's kind, and the name the
// dictionary is proposed under. Files are refused by size before they are read, as the whole
// text is held in memory.

export const MAX_DICTIONARY_BYTES = 20 * 1024 * 1024;
export const TOO_LARGE_MESSAGE = 'Dictionary file is too large (over 20 MB).';
export const NO_WORDS_MESSAGE = 'No recognizable words could be extracted from this file.';
export const ACCEPTED_FILES = '.dic,.txt,.json,.csv,.tsv,.wordlist';

const MAX_WORD_CHARS = 128;
const LINES = /\r\n|\r|\n/;
const TXT_EDGES = /^[^A-Za-z0-9_\u00C0-\u024F]+|[^A-Za-z0-9_\u00C0-\u024F]+$/g;

export interface ExtractedWords {
  label: string;
  words: string[];
}

const extensionOf = (fileName: string) => {
  const dot = fileName.lastIndexOf('.');
  return dot < 0 ? '' : fileName.slice(dot + 1).toLowerCase();
};

function dicWords(text: string): string[] {
  const lines = text.split(LINES);
  if (/^\s*\d+\s*$/.test(lines[0] ?? '')) lines.shift();
  return lines
    .map((line) => line.trim())
    .filter((line) => line && !line.startsWith('#') && !line.startsWith('//'))
    .map((line) => line.split('/')[0].trim());
}

function jsonWords(text: string): string[] {
  let data: unknown;
  try {
    data = JSON.parse(text);
  } catch {
    throw new Error('Invalid JSON dictionary format.');
  }
  const strings = (values: unknown[]) =>
    values.flatMap((value) => {
      if (typeof value === 'string') return [value];
      const word = (value as { word?: unknown } | null)?.word;
      return typeof value === 'object' && typeof word === 'string' ? [word] : [];
    });
  let found: string[] = [];
  if (Array.isArray(data)) found = strings(data);
  else if (data && typeof data === 'object') {
    const record = data as Record<string, unknown>;
    if (Array.isArray(record.words)) found = strings(record.words);
    else if (Array.isArray(record.dictionary)) found = strings(record.dictionary);
    else found = Object.keys(record);
  }
  return found.map((word) => word.trim()).filter(Boolean);
}

const unquoted = (field: string) => {
  const trimmed = field.trim();
  const quoted = trimmed.length >= 2 && (trimmed[0] === '"' || trimmed[0] === "'") && trimmed.at(-1) === trimmed[0];
  return (quoted ? trimmed.slice(1, -1) : trimmed).trim();
};

function tableWords(text: string, separator: string): string[] {
  const words: string[] = [];
  text.split(LINES).forEach((raw, index) => {
    const line = raw.trim();
    if (!line || line.startsWith('#')) return;
    const word = unquoted(line.split(separator)[0]);
    if (index === 0 && /^(word|term)$/i.test(word)) return;
    words.push(word);
  });
  return words;
}

function listWords(text: string): string[] {
  return text
    .split(LINES)
    .map((line) => line.trim())
    .filter((line) => line && !line.startsWith('#') && !line.startsWith('//'))
    .flatMap((line) => line.split(/[\s,]+/))
    .map((piece) => piece.replace(TXT_EDGES, ''));
}

/** The distinct words of the file in first-seen order, with the label of its kind; throws with the message to show. */
export function extractWords(fileName: string, text: string): ExtractedWords {
  const extension = extensionOf(fileName);
  let label: string;
  let found: string[];
  if (extension === 'dic') [label, found] = ['Hunspell Dictionary (.dic)', dicWords(text)];
  else if (extension === 'json') [label, found] = ['JSON Word List (.json)', jsonWords(text)];
  else if (extension === 'csv' || extension === 'tsv')
    [label, found] = [`${extension.toUpperCase()} Word List`, tableWords(text, extension === 'tsv' ? '\t' : ',')];
  else [label, found] = ['Word List (.txt)', listWords(text)];
  const words = [...new Set(found.filter((word) => word && [...word].length <= MAX_WORD_CHARS))];
  if (words.length === 0) throw new Error(NO_WORDS_MESSAGE);
  return { label, words };
}

/** The name a file's dictionary is proposed under: "medical_terms-extra.txt" gives "Medical terms extra". */
export function dictionaryNameOf(fileName: string): string {
  const name = fileName
    .replace(/\.(dic|txt|json|csv|tsv|wordlist)$/i, '')
    .replace(/[-_]+/g, ' ')
    .trim();
  return name ? name.charAt(0).toUpperCase() + name.slice(1) : 'Custom Dictionary';
}
