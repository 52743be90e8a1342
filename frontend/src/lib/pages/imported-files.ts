// Which files dropped on the page tree are read as pages: Markdown and plain text only, and
// only up to a size that a note can hold comfortably.
import type { DialogOptions } from '$lib/stores/dialog-queue.svelte';

export interface DroppedFile {
  name: string;
  size: number;
  text(): Promise<string>;
}

export const IMPORTABLE_EXTENSIONS = ['.md', '.markdown', '.txt'];
export const MAX_IMPORT_BYTES = 5 * 1024 * 1024;

const extensionOf = (name: string) => {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot).toLowerCase() : '';
};

export function importableFile(file: { name: string; size: number }): boolean {
  return IMPORTABLE_EXTENSIONS.includes(extensionOf(file.name)) && file.size <= MAX_IMPORT_BYTES;
}

/** The page a file becomes: its name without the Markdown or text extension. */
export function importedPageName(fileName: string): string {
  const extension = extensionOf(fileName);
  const base = IMPORTABLE_EXTENSIONS.includes(extension) ? fileName.slice(0, -extension.length) : fileName;
  return base.trim() || 'Untitled';
}

export function refusedFilesMessage(files: Array<{ name: string; size: number }>): DialogOptions {
  const names = files.map((file) =>
    IMPORTABLE_EXTENSIONS.includes(extensionOf(file.name)) ? `${file.name} (larger than 5 MiB)` : file.name,
  );
  return {
    title: files.length === 1 ? 'File Not Imported' : 'Files Not Imported',
    message: 'Only Markdown (.md, .markdown) and text (.txt) files up to 5 MiB can be imported as pages.',
    detail: `Not imported: ${names.join(', ')}`,
    variant: 'warning',
  };
}
