// The editor benchmark's note: sections holding every construct of the format, numbered so that
// sections differ. The benchmark loads it; the reader's tests read a few sections of it.

/**
 * One section of the note.
 * @param {number} i
 * @returns {string}
 */
export function noteSection(i) {
  return [
    `# Section ${i}`,
    `Paragraph ${i} with **bold**, *italic*, ~~strike~~, \`code\`, <u>under</u>, a [link](https://example.org/${i} "Title ${i}") and <https://example.org/${i}>. ` +
      `Where $x^${i % 9}$ holds, and $1,234.50$ stays an amount. A longer sentence follows to give the paragraph the length of real prose, ` +
      `with a **bold run that spans several words** and an *italic one as well*, and an escaped \\* star.`,
    `## Tasks ${i}`,
    `- [ ] open item ${i}\n  - [x] done nested\n- [x] also done`,
    `- bullet a\n  - bullet b\n    - bullet c\n- bullet d`,
    ` 9. nine\n10. ten`,
    `> quoted ${i}\n>\n> second line`,
    `| Name | Value | Note |\n| --- | --- | --- |\n| row ${i} | ${i} | **bold** |\n| other | 2 | \`code\` |`,
    "```ts\n" + `const value${i} = compute(${i});\n\n// two lines\nexport default value${i};` + "\n```",
    `$$\n\\frac{a_{${i}}}{b} + \\sum_{k=0}^{n} k\n$$`,
    `<p data-indent="2" style="margin-left: 4rem;">deep ${i}</p>`,
    `see <span data-type="kestry-inline-entity" data-entity-type="task" data-id="task_${i}_abcde" data-title="Task%20${i}"` +
      ` data-date="2025-01-02" data-completed="false" data-priority="high" data-original-text="" data-forward-shell="false"></span> now`,
    `<div data-type="kestry-block-entity" data-entity-type="event" data-id="ev_${i}_abcde" data-title="Meet%20${i}" data-description="Room%203"` +
      ` data-date="2025-01-02T09:00" data-completed="false" data-priority="none" data-original-text="" data-forward-shell="false"></div>`,
    `<table data-table-style="banded" class="kestry-table table-style-banded" data-header-row="true" data-header-col="false" data-banded-rows="true">` +
      `<tbody><tr><th><p>h${i}</p></th><th><p>h2</p></th></tr><tr><td data-background-color="#ff0000" data-align="center"><p>x</p></td><td><p>y</p></td></tr></tbody></table>`,
    `<div data-type="column-group" data-layout="split1-2" class="kestry-column-group layout-split1-2">` +
      `<div data-type="column" data-width="33.333%" class="kestry-column"><p>left ${i}</p></div>` +
      `<div data-type="column" data-width="66.666%" class="kestry-column"><p>right ${i} with <strong>bold</strong></p></div></div>`,
    `above\n\n---\n\nbelow`,
  ].join("\n\n");
}

/**
 * The note of `sections` sections.
 * @param {number} sections
 * @returns {string}
 */
export const mixedNote = (sections) => Array.from({ length: sections }, (_, i) => noteSection(i + 1)).join("\n\n");

// A small PNG, as a dropped picture is stored when WebP would not be smaller.
const PICTURE =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2AAAAF0lEQVR4nGNkYPjPQApgIkn1qIZRDcMJAAB4AQF/K4fVbQAAAABJRU5ErkJggg==";

/**
 * The editor's own nodes on top of a note: `formulas` display formulas, `figures` captioned
 * figures and `pills` task pills, numbered so that they differ.
 * @param {{ formulas: number, figures: number, pills: number }} counts
 * @returns {string}
 */
export function nodeExtras({ formulas, figures, pills }) {
  const parts = [];
  for (let i = 1; i <= formulas; i += 1) parts.push(`$$\n\\int_0^{${i}} x^{${i % 7}} \\, dx = \\frac{${i}^{${(i % 7) + 1}}}{${(i % 7) + 1}}\n$$`);
  for (let i = 1; i <= figures; i += 1) {
    parts.push(
      `<figure data-src="${PICTURE}" data-alt="Figure ${i}" title="" data-width="${40 + i}%" data-alignment="center" data-caption="Caption ${i}"` +
        ` data-type="kestry-image" class="kestry-image-figure"><img src="${PICTURE}" alt="Figure ${i}"><figcaption>Caption ${i}</figcaption></figure>`,
    );
  }
  for (let i = 1; i <= pills; i += 10) {
    const line = Array.from({ length: Math.min(10, pills - i + 1) }, (_, k) =>
      `<span data-type="kestry-inline-entity" data-entity-type="task" data-id="task_${i + k}_pills" data-title="Pill%20${i + k}"` +
        ` data-date="2025-01-02" data-completed="${(i + k) % 3 === 0}" data-priority="none" data-original-text="" data-forward-shell="false"></span>`,
    ).join(" and ");
    parts.push(`Pills ${i}: ${line}`);
  }
  return parts.join("\n\n");
}
