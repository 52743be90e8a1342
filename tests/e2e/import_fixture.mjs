// A small Markdown folder for the importer's suites: the published Markdown test notes of
// another tool (their copy in the repository's fixtures, with its licence), a page with a picture
// beside it, and a page with headings, formulas and a script (which an export must not carry).
import { copyFileSync, mkdirSync, readdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const published = fileURLToPath(new URL("../fixtures/importers/obsidian-importer-markdown/", import.meta.url));
// A 1 x 1 PNG.
export const PIXEL = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

export const FORMULA_PAGE = "Formulas";
export const PICTURE_PAGE = "Trip";

/** Writes the folder at `folder`; answers its counts as the importer should find them. */
export function writeMarkdownFixture(folder) {
  mkdirSync(folder, { recursive: true });
  const notes = readdirSync(published).filter((name) => name.endsWith(".md"));
  for (const name of notes) copyFileSync(path.join(published, name), path.join(folder, name));
  mkdirSync(path.join(folder, "travel"), { recursive: true });
  writeFileSync(path.join(folder, "travel", "photo.png"), Buffer.from(PIXEL, "base64"));
  writeFileSync(path.join(folder, "travel", `${PICTURE_PAGE}.md`), "# Trip\n\nThe view from the hut:\n\n![the view](photo.png)\n");
  writeFileSync(
    path.join(folder, `${FORMULA_PAGE}.md`),
    "# Formulas\n\n## Area\n\nThe area is $x^2$ and it costs $5 or $10 today.\n\n$$\nE = mc^2\n$$\n\n<script>document.title = 'ran'</script>\n",
  );
  return { documents: notes.length + 2, attachments: 1 };
}
