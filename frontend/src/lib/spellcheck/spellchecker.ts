// The program's one spell checker, over the command client and the packed dictionaries.
import { kestryAPI } from '$lib/client/kestry-api';
import { checkerOf } from './checker';
import { fetchDictionary } from './dictionary-files';
import { SpellcheckService } from './spellcheck-service.svelte';

export const spellchecker = new SpellcheckService({
  api: kestryAPI,
  loadDictionary: fetchDictionary,
  createChecker: checkerOf,
});
