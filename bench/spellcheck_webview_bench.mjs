// Spell-check benchmark in the real web view: the real program with the real front end and its
// packed en-US dictionary, a page open in its editor, timed inside the page with
// performance.now().
//
//   ready   a reload of the page: from the dictionary files being asked for to the first
//           underline drawn (fetching both files, building the checker, the first marking of
//           the open page); one figure per reload
//   first   the first marking of a mixed note of about 200 KB whose words were never checked
//           (every verdict asked of the checker): the first slice, from the top, and all of
//           them run back to back; one figure per program run
//   remark  the marking again after one word typed at the start of the note, as the editor does
//           once typing pauses (verdicts remembered)
//
// Run through bench/spellcheck_webview.sh. Not a test.
//
//   node bench/spellcheck_webview_bench.mjs [runs] [kilobytes]  (default 20 and 200)
import { sleep, waitFor } from "../tests/e2e/harness.mjs";
import { clickRow, closeThroughPage, mainScreen, programRun } from "../tests/e2e/program.mjs";
import { runBenchSession } from "./bench_session.mjs";
import { editorOf } from "../tests/e2e/page_editor.mjs";
import { mixedNote, noteSection } from "./editor_bench_note.mjs";

const runs = Number(process.argv[2] ?? 20);
const targetBytes = Number(process.argv[3] ?? 200) * 1024;
const READY_RUNS = 5;
const TARGETS = { ready: 1000, first: 150, remark: 30 };
// the marking's plugin key, as the editor's state names it
const SPELL_KEY = "kestrySpellcheck$";

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const figures = (values) => `median ${percentile(values, 50).toFixed(1)} ms, p90 ${percentile(values, 90).toFixed(1)} ms (${values.length} runs)`;

// Watches for the first underline from now on; answers nothing.
const watchFirstMark = (browser) =>
  browser.execute(() => {
    window.__firstMark = null;
    const seen = () => document.querySelector("[data-kestry-spell-error]");
    if (seen()) window.__firstMark = performance.now();
    new MutationObserver((_, observer) => {
      if (window.__firstMark === null && seen()) {
        window.__firstMark = performance.now();
        observer.disconnect();
      }
    }).observe(document.body, { subtree: true, childList: true, attributes: true });
  });

async function readyTime(browser) {
  await browser.refresh();
  await watchFirstMark(browser);
  if (!(await mainScreen(browser))) throw new Error("the main screen did not appear");
  const drawn = await waitFor(() => browser.execute(() => window.__firstMark), 15000);
  if (!drawn) throw new Error("no underline was drawn");
  return browser.execute(() => {
    const asked = performance.getEntriesByName("kestry-dictionary-fetch:en-US", "mark").at(-1);
    // a front end without the mark: then from the page's start
    return asked ? { ready: window.__firstMark - asked.startTime, fromStart: false } : { ready: window.__firstMark, fromStart: true };
  });
}

// The note loaded and marked at once (before the editor's own pause timer runs), then one word
// typed at its start and the note marked again.
function markingRound(browser, text, key) {
  return browser.execute(
    (text, key) => {
      const editor = document.querySelector(".ProseMirror").editor;
      editor.commands.setNoteText(text, { emitUpdate: false });
      const t0 = performance.now();
      editor.view.dispatch(editor.state.tr.setMeta(key, true));
      const t1 = performance.now();
      // the slices the editor would run while idle, one after another
      let slices = 1;
      while ((editor.state[key]?.pending?.length ?? 0) > 0) {
        editor.view.dispatch(editor.state.tr.setMeta(key, true));
        slices += 1;
      }
      const whole = performance.now() - t0;
      editor.view.dispatch(editor.state.tr.insertText("wrold ", 1));
      const t2 = performance.now();
      editor.view.dispatch(editor.state.tr.setMeta(key, true));
      const t3 = performance.now();
      const marks = editor.view.dom.querySelectorAll("[data-kestry-spell-error]").length;
      return { first: t1 - t0, whole, slices, remark: t3 - t2, marks };
    },
    text,
    key,
  );
}

async function measure(browser) {
  if (!(await mainScreen(browser))) throw new Error("the main screen did not appear");
  await waitFor(() => clickRow(browser, "Bench"), 8000);
  if (!(await waitFor(() => editorOf(browser, "Bench"), 10000))) throw new Error("the page did not open in the editor");

  const ready = [];
  let fromStart = false;
  for (let i = 0; i < READY_RUNS; i += 1) {
    const time = await readyTime(browser);
    ready.push(time.ready);
    fromStart ||= time.fromStart;
  }
  if (!(await waitFor(() => editorOf(browser, "Bench"), 10000))) throw new Error("the page did not come back after the reloads");
  await sleep(500);

  const sectionBytes = Buffer.byteLength(noteSection(1)) + 2;
  const note = mixedNote(Math.ceil(targetBytes / sectionBytes));
  const cold = await markingRound(browser, note, SPELL_KEY);
  const remark = [];
  for (let i = 0; i < runs; i += 1) remark.push((await markingRound(browser, note, SPELL_KEY)).remark);

  console.log(`note: ${Buffer.byteLength(note)} bytes of stored text; ${cold.marks} words underlined`);
  const readyFrom = fromStart ? "from the page's start (the whole front end's start included)" : "from the dictionary's fetch";
  console.log(`ready (en-US fetched and built, first underline drawn), ${readyFrom}: ${figures(ready)}`);
  console.log(`first marking of the note (no verdict remembered): ${cold.first.toFixed(1)} ms; the whole note in ${cold.slices} slices: ${cold.whole.toFixed(1)} ms`);
  console.log(`marking again after one typed word: ${figures(remark)}`);
  const met = percentile(ready, 90) < TARGETS.ready && cold.first < TARGETS.first && percentile(remark, 90) < TARGETS.remark;
  console.log(`targets ${TARGETS.ready} ms, ${TARGETS.first} ms, ${TARGETS.remark} ms: ${met ? "met" : "missed"}`);
  await closeThroughPage(run, browser);
}

const run = programRun("kestry-spellcheck-bench-", "notes");

await runBenchSession(
  run,
  [
    { cmd: "create_note", args: { relativePath: "Bench", isFolder: false } },
    { cmd: "save_note", args: { relativePath: "Bench", content: "teh page to benchmark" } },
  ],
  measure,
);
