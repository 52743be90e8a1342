// A packed dictionary's two files, fetched from the program's embedded files when its language
// becomes active.
import { hasPackedDictionary } from './languages';

export interface DictionaryFiles {
  aff: string;
  dic: string;
}

async function text(path: string): Promise<string> {
  const response = await fetch(path);
  if (!response.ok) throw new Error(`${path}: ${response.status}`);
  return response.text();
}

export async function fetchDictionary(code: string): Promise<DictionaryFiles> {
  // an unknown path may be answered with the application page itself, so never ask for one
  if (!hasPackedDictionary(code)) throw new Error(`No dictionary is packed for ${code}`);
  const [aff, dic] = await Promise.all([text(`/dictionaries/${code}/index.aff`), text(`/dictionaries/${code}/index.dic`)]);
  return { aff, dic };
}
