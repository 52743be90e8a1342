// Editor benchmark in the real web view: the real program with the real front end, a page
// open in its editor, and a mixed note of about 200 KB loaded into that editor and written
// back out, timed inside the page with performance.now().
//
//   load  the note text into the editor: the format's preparation, the Markdown reader and
//         the document replacement with the view's update (the editor's setNoteText command,
//         what the page does when it shows a note); the painting that follows is not included
//   save  the editor's document as the stored text (the Markdown writer, what the page hands
//         to the store)
//   key   one typed character at the start of the loaded note: the transaction, the view's
//         update and the page's own handling of the change, what every key press costs in a
//         note of this size
//
// Each timed load starts from an empty document, as when another note was shown before.
// Warm-up runs first, then the timed runs; prints median and p90 of each. Run through
// bench/editor_webview.sh (a virtual display and a session bus of its own). Not a test.
//
//   node bench/editor_webview_bench.mjs [runs] [kilobytes]      (default 20 and 200)
import { rmSync } from "node:fs";
import { startDriver, waitFor } from "../tests/e2e/harness.mjs";
import { clickRow, closeThroughPage, mainScreen, prepareWorkspace, programMissing, programRun, programSession } from "../tests/e2e/program.mjs";
import { editorOf } from "../tests/e2e/page_editor.mjs";

const runs = Number(process.argv[2] ?? 20);
const targetBytes = Number(process.argv[3] ?? 200) * 1024;
const WARM_UP = 5;
const TARGET_MS = 150;

// One section of the note: every construct of the format, numbered so that sections differ.
function section(i) {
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

const mixedNote = (sections) => Array.from({ length: sections }, (_, i) => section(i + 1)).join("\n\n");

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const figures = (values) => `median ${percentile(values, 50).toFixed(1)} ms, p90 ${percentile(values, 90).toFixed(1)} ms`;

// One timed round in the page: an untimed empty document, then the load, the save and a key.
function round(browser, text) {
  return browser.execute((text) => {
    const editor = document.querySelector(".ProseMirror").editor;
    editor.commands.setNoteText("", { emitUpdate: false });
    const t0 = performance.now();
    editor.commands.setNoteText(text, { emitUpdate: false });
    const t1 = performance.now();
    const saved = editor.storage.markdown.getMarkdown();
    const t2 = performance.now();
    editor.view.dispatch(editor.state.tr.insertText("a", 1));
    const t3 = performance.now();
    return { load: t1 - t0, save: t2 - t1, key: t3 - t2, saved };
  }, text);
}

async function measure(browser) {
  if (!(await mainScreen(browser))) throw new Error("the main screen did not appear");
  await waitFor(() => clickRow(browser, "Bench"), 8000);
  if (!(await waitFor(() => editorOf(browser, "Bench"), 10000))) throw new Error("the page did not open in the editor");

  // The stored form of the note is what the editor writes for it: the timed rounds load that,
  // made of as many sections as give the wanted size in that form.
  const sectionBytes = Buffer.byteLength((await round(browser, section(1))).saved) + 2;
  const text = (await round(browser, mixedNote(Math.ceil(targetBytes / sectionBytes)))).saved;
  const count = (pattern) => (text.match(pattern) ?? []).length;
  console.log(
    `note: ${Buffer.byteLength(text)} bytes in the stored form; ${count(/^# /gm)} sections, each with headings, ` +
      `prose with marks and links, lists and task items, a pipe table, a styled table, a code block, ` +
      `display and inline math, an indented paragraph, a column group and two entities`,
  );

  for (let i = 0; i < WARM_UP; i += 1) await round(browser, text);
  const times = { load: [], save: [], key: [] };
  let unchanged = true;
  for (let i = 0; i < runs; i += 1) {
    const r = await round(browser, text);
    for (const name of Object.keys(times)) times[name].push(r[name]);
    unchanged &&= r.saved === text;
  }
  console.log(`load (prepare, read, replace the document): ${figures(times.load)}`);
  console.log(`save (write the stored text): ${figures(times.save)}`);
  console.log(`key (one character typed at the start): ${figures(times.key)}`);
  if (!unchanged) console.log("warning: the written text differed from the loaded one");
  const met = percentile(times.load, 90) < TARGET_MS && percentile(times.save, 90) < TARGET_MS;
  console.log(`target: load and save under ${TARGET_MS} ms at p90: ${met ? "met" : "missed"} (${runs} runs after ${WARM_UP} warm-up)`);
  await closeThroughPage(run, browser);
}

const run = programRun("kestry-editor-bench-", "notes");

async function main() {
  let driver = null;
  try {
    const missing = programMissing(run);
    if (missing) throw new Error(missing);
    const fixture = prepareWorkspace(run, [{ cmd: "create_note", args: { relativePath: "Bench", isFolder: false } }]);
    if (!fixture.ok) throw new Error(`the workspace could not be prepared: ${fixture.output}`);
    const started = await startDriver(run.env);
    driver = started.driver;
    await programSession(run, started.port, measure);
  } catch (error) {
    console.log(`[bench] ${error?.stack ?? error}`);
    process.exitCode = 1;
  }
  // The end of the session has stopped the program.
  driver?.kill("SIGTERM");
  rmSync(run.work, { recursive: true, force: true });
}

await main();
