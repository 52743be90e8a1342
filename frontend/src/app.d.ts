// See https://svelte.dev/docs/kit/types#app.d.ts
import type { KestryBridge } from '$lib/client/bridge';
import type { KestryApi } from '$lib/client/kestry-api';

declare global {
  const __KESTRY_VERSION__: string;
  const __KESTRY_SUPPORT_URL__: string;
  const __KESTRY_RELEASE_NOTES_URL__: string;
  const __KESTRY_DOCS_URL__: string;
  interface Window {
    __kestryBridge?: KestryBridge;
    kestryAPI?: KestryApi;
  }
  namespace App {}
}

export {};
