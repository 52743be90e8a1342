// The addresses a build may name: the maker's support page, the documentation and the release
// notes. Empty when the build names none; the rows and links that would open them are then not
// shown.
export const SUPPORT_URL: string = __KESTRY_SUPPORT_URL__;
export const DOCS_URL: string = __KESTRY_DOCS_URL__;
export const RELEASE_NOTES_URL: string = __KESTRY_RELEASE_NOTES_URL__;
