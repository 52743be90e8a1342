// Rendered in the client only: the app is packed as static files and talks to the native side.
export const ssr = false;
export const prerender = false;
