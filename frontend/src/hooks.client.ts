import type { ClientInit, HandleClientError } from '@sveltejs/kit';

// In a plain browser during development there is no native side: a fake one stands in.
export const init: ClientInit = async () => {
  if (import.meta.env.DEV && typeof window !== 'undefined' && !window.__kestryBridge) {
    const { installBrowserBridge } = await import('$lib/client/browser-bridge');
    installBrowserBridge();
  }
};

export const handleError: HandleClientError = ({ error, status, message }) => {
  console.error(`[Kestry] ${status} ${message}:`, error);
};
