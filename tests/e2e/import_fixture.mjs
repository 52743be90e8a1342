// A small Markdown folder for the importer's suites: the published Markdown test notes of
// another tool, a page with a picture beside it, and a page with headings, formulas and a
// script (which an export must not carry).
import { cpSync, mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";

const published = "/work/shared/fixtures/importers/obsidian-importer/tests/markdown";
// A 1 x 1 PNG.
const PIXEL = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

export const FORMULA_PAGE = "Formulas";
export const PICTURE_PAGE = "Trip";

/** Writes the folder at `folder`; answers its counts as the importer should find them. */
export function writeMarkdownFixture(folder) {
  mkdirSync(folder, { recursive: true });
  cpSync(published, folder, { recursive: true });
  mkdirSync(path.join(folder, "travel"), { recursive: true });
  writeFileSync(path.join(folder, "travel", "photo.png"), Buffer.from(PIXEL, "base64"));
  writeFileSync(path.join(folder, "travel", `${PICTURE_PAGE}.md`), "# Trip\n\nThe view from the hut:\n\n![the view](photo.png)\n");
  writeFileSync(
    path.join(folder, `${FORMULA_PAGE}.md`),
    "# Formulas\n\n## Area\n\nThe area is $x^2$ and it costs $5 or $10 today.\n\n$$\nE = mc^2\n$$\n\n<script>document.title = 'ran'</script>\n",
  );
  return { documents: 12, attachments: 1 };
}
