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
//   slash   the "/" key at the end of the loaded note until the block menu is drawn (the
//           key's handling, the menu's rows and one frame)
//   filter  one character typed into the open menu until its narrowed rows are drawn
//   picker  the second "[" of "[[" until the link picker over the workspace's pages is drawn
//
//   node bench/editor_webview_bench.mjs [runs] [kilobytes] [nodes]  (default 20 and 200)
//
// With "nodes", the note also holds 50 display formulas, 20 figures and 100 task pills. The
// workspace holds 2,000 further pages in 40 folders, which the link picker lists.
import { waitFor } from "../tests/e2e/harness.mjs";
import { clickRow, closeThroughPage, mainScreen, programRun } from "../tests/e2e/program.mjs";
import { benchPageTree, runBenchSession } from "./bench_session.mjs";
import { editorOf } from "../tests/e2e/page_editor.mjs";
import { mixedNote, nodeExtras, noteSection as section } from "./editor_bench_note.mjs";

const runs = Number(process.argv[2] ?? 20);
const targetBytes = Number(process.argv[3] ?? 200) * 1024;
const withNodes = process.argv[4] === "nodes";
const WARM_UP = 5;
const TARGET_MS = 150;
const MENU_TARGET_MS = 16;
const PAGES = 2000;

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

// One timed round of the menus in the page: a key sent as the browser sends it (first to the
// editor's key handlers, then typed), then the wait for the drawn list.
function menuRound(browser) {
  return browser.executeAsync((done) => {
    const editor = document.querySelector(".ProseMirror").editor;
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
    const press = (key) => {
      const event = new KeyboardEvent("keydown", { key, bubbles: true });
      if (!editor.view.someProp("handleKeyDown", (f) => f(editor.view, event))) editor.view.dispatch(editor.state.tr.insertText(key));
    };
    const shown = (test) => {
      const menu = document.querySelector(".kestry-trigger-menu");
      return menu && test(menu);
    };
    const until = async (test) => {
      while (!shown(test)) await frame();
      await frame();
    };
    (async () => {
      editor.commands.focus("end");
      editor.chain().insertContentAt(editor.state.doc.content.size, { type: "paragraph" }).focus("end").run();
      // The new line's layout and the scroll to it are drawn first: they belong to the set-up.
      await frame();
      await frame();
      const t0 = performance.now();
      press("/");
      await until((m) => m.querySelectorAll(".kestry-trigger-menu-row").length > 20);
      const t1 = performance.now();
      press("t");
      await until((m) => m.querySelector(".kestry-trigger-menu-header")?.textContent.includes('"t"'));
      const t2 = performance.now();
      press("Escape");
      editor.commands.deleteRange({ from: editor.state.selection.from - 2, to: editor.state.selection.from });
      press("[");
      await frame();
      await frame();
      const t3 = performance.now();
      press("[");
      await until((m) => m.getAttribute("data-menu") === "link" && m.querySelectorAll(".kestry-trigger-menu-row").length > 10);
      const t4 = performance.now();
      press("Escape");
      await frame();
      done({ slash: t1 - t0, filter: t2 - t1, picker: t4 - t3 });
    })();
  });
}

async function measure(browser) {
  if (!(await mainScreen(browser))) throw new Error("the main screen did not appear");
  await waitFor(() => clickRow(browser, "Bench"), 8000);
  if (!(await waitFor(() => editorOf(browser, "Bench"), 10000))) throw new Error("the page did not open in the editor");

  // The stored form of the note is what the editor writes for it: the timed rounds load that,
  // made of as many sections as give the wanted size in that form.
  const sectionBytes = Buffer.byteLength((await round(browser, section(1))).saved) + 2;
  const note = mixedNote(Math.ceil(targetBytes / sectionBytes));
  const extras = withNodes ? `\n\n${nodeExtras({ formulas: 50, figures: 20, pills: 100 })}` : "";
  const text = (await round(browser, note + extras)).saved;
  const count = (pattern) => (text.match(pattern) ?? []).length;
  console.log(
    `note: ${Buffer.byteLength(text)} bytes in the stored form; ${count(/^# /gm)} sections, each with headings, ` +
      `prose with marks and links, lists and task items, a pipe table, a styled table, a code block, ` +
      `display and inline math, an indented paragraph, a column group and two entities` +
      (withNodes ? `; then 50 display formulas, 20 figures and 100 task pills` : ""),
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
  await round(browser, text);
  const menus = { slash: [], filter: [], picker: [] };
  for (let i = 0; i < WARM_UP + runs; i += 1) {
    const r = await menuRound(browser);
    if (i >= WARM_UP) for (const name of Object.keys(menus)) menus[name].push(r[name]);
  }
  console.log(`slash ("/" to the drawn block menu): ${figures(menus.slash)}`);
  console.log(`filter (one character into the open menu): ${figures(menus.filter)}`);
  console.log(`picker ("[[" to the drawn link picker over ${PAGES} pages): ${figures(menus.picker)}`);
  const menusMet = Object.values(menus).every((values) => percentile(values, 90) < MENU_TARGET_MS);
  console.log(`target: each menu under ${MENU_TARGET_MS} ms at p90: ${menusMet ? "met" : "missed"}`);
  const met = percentile(times.load, 90) < TARGET_MS && percentile(times.save, 90) < TARGET_MS;
  console.log(`target: load and save under ${TARGET_MS} ms at p90: ${met ? "met" : "missed"} (${runs} runs after ${WARM_UP} warm-up)`);
  await closeThroughPage(run, browser);
}

const run = programRun("kestry-editor-bench-", "notes");

await runBenchSession(run, benchPageTree(PAGES), measure);
