// A packed dictionary's files, fetched from the program's embedded files when its language
// becomes active: the affix file with the word forms the build prepared, where it did, else
// with the word list.
import { hasPackedDictionary } from './languages';
import prepared from './prepared-dictionaries.json';

export type DictionaryFiles = { aff: string; dic: string } | { aff: string; forms: string };

/** The performance mark set when a language's files are asked for, followed by its code. */
export const DICTIONARY_FETCH_MARK = 'kestry-dictionary-fetch:';

async function fetched(path: string): Promise<Response> {
  const response = await fetch(path);
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  return response;
}

const text = async (path: string) => (await fetched(path)).text();

async function gunzippedText(path: string): Promise<string> {
  const { body } = await fetched(path);
  if (!body) throw new Error(`${path}: empty`);
  return new Response(body.pipeThrough(new DecompressionStream('gzip'))).text();
}

export async function fetchDictionary(code: string): Promise<DictionaryFiles> {
  // an unknown path may be answered with the application page itself, so never ask for one
  if (!hasPackedDictionary(code)) throw new Error(`No dictionary is packed for ${code}`);
  // the web view's resource timing leaves the program's own scheme out: the load is timed from here
  performance.mark(`${DICTIONARY_FETCH_MARK}${code}`);
  const folder = `/dictionaries/${code}`;
  const affFile = text(`${folder}/index.aff`);
  if (prepared.includes(code) && typeof DecompressionStream === 'function') {
    const [aff, forms] = await Promise.all([affFile, gunzippedText(`${folder}/index.forms.gz`)]);
    return { aff, forms };
  }
  const [aff, dic] = await Promise.all([affFile, text(`${folder}/index.dic`)]);
  return { aff, dic };
}
