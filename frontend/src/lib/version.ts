// The front end's version text; the same text as the application's (the repository's VERSION).
export const APP_VERSION: string = __KESTRY_VERSION__;
