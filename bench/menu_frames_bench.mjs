// Frame benchmark of the editor's insert menus in the real web view: what one key costs from
// its handling to the frame that draws the menu, split into its phases and set beside the
// floor, the same frame for a change that costs nothing.
//
// One trial, timed in the page with performance.now():
//   handle  the key's handling: the editor's key handlers, the transaction and the menu's
//           update (Svelte's flush in the microtasks after it)
//   wait    from then until the next frame begins (the frame clock's animation callback);
//           not work of ours: how long it is depends only on where in the frame the key fell
//   render  that frame's work in the page after the callbacks: style, layout and the
//           compositing layers' update with their painting (until the next task runs)
//   next    from that frame's start until the one after it begins: a frame whose painting or
//           compositing overran the frame clock delays the next one
//   cost    handle + render: the work the key adds to the frame; the one-frame budget is
//           about this figure
//
// The floor is a trial whose change is a one-row absolutely placed box shown or hidden on the
// same page; "char" is a plain character typed at the same place, the editor's own cost of a
// key, which each menu's key pays too; the menus are measured on a short note and on a note of about 200 KB, in a
// workspace of 2,000 pages that the link picker lists. "idle" is the frame clock alone: the
// interval between frames while nothing changes. Prints the median and p90 of each. Run
// through bench/menu_frames.sh (a virtual display and a session bus of its own). Not a test.
//
//   node bench/menu_frames_bench.mjs [runs] [kilobytes]  (default 20 and 200)
import { waitFor } from "../tests/e2e/harness.mjs";
import { clickRow, closeThroughPage, mainScreen, programRun } from "../tests/e2e/program.mjs";
import { benchPageTree, runBenchSession } from "./bench_session.mjs";
import { editorOf } from "../tests/e2e/page_editor.mjs";
import { mixedNote, noteSection as section } from "./editor_bench_note.mjs";

const runs = Number(process.argv[2] ?? 20);
const targetBytes = Number(process.argv[3] ?? 200) * 1024;
const WARM_UP = 5;
const FRAME_MS = 16;
const PAGES = 2000;
const PHASES = ["handle", "wait", "render", "next", "cost"];

const percentile = (values, p) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
const median = (values) => percentile(values, 50);

// The page's side: trials of one kind each, every one started just after a frame was drawn.
function pageTrials(browser, kind, count, idleCount = 0) {
  return browser.executeAsync(
    (kind, count, idleCount, done) => {
      const editor = document.querySelector(".ProseMirror").editor;
      const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => resolve(performance.now())));
      const afterRender = () => new Promise((resolve) => setTimeout(() => resolve(performance.now()), 0));
      const microtasks = async () => {
        for (let i = 0; i < 8; i += 1) await Promise.resolve();
      };
      const press = (key) => {
        const event = new KeyboardEvent("keydown", { key, bubbles: true });
        if (!editor.view.someProp("handleKeyDown", (f) => f(editor.view, event))) editor.view.dispatch(editor.state.tr.insertText(key));
      };
      const menu = () => document.querySelector(".kestry-trigger-menu");
      const rows = () => menu()?.querySelectorAll(".kestry-trigger-menu-row").length ?? 0;
      let box = document.getElementById("kestry-bench-floor");
      if (!box) {
        box = document.createElement("div");
        box.id = "kestry-bench-floor";
        box.textContent = "floor";
        box.style.cssText = "position:absolute;top:40px;left:40px;display:none;font:12px sans-serif";
        document.getElementById("kestry-body-layer").appendChild(box);
      }
      const endOfNote = () => editor.chain().insertContentAt(editor.state.doc.content.size, { type: "paragraph" }).focus("end").run();
      // Each kind: the set-up before the timed key, the key, whether its frame shows the
      // result, and the clean-up after it.
      const kinds = {
        floor: { setup() {}, act: () => (box.style.display = box.style.display === "none" ? "block" : "none"), shown: () => true, after() {} },
        char: { setup: endOfNote, act: () => press("x"), shown: () => true, after: () => editor.commands.deleteRange({ from: editor.state.selection.from - 1, to: editor.state.selection.from }) },
        slash: {
          setup: endOfNote,
          act: () => press("/"),
          shown: () => rows() > 20,
          after: () => {
            press("Escape");
            editor.commands.deleteRange({ from: editor.state.selection.from - 1, to: editor.state.selection.from });
          },
        },
        filter: {
          setup: () => {
            endOfNote();
            press("/");
          },
          act: () => press("t"),
          shown: () => menu()?.querySelector(".kestry-trigger-menu-header")?.textContent.includes('"t"'),
          after: () => {
            press("Escape");
            editor.commands.deleteRange({ from: editor.state.selection.from - 2, to: editor.state.selection.from });
          },
        },
        picker: {
          setup: () => {
            endOfNote();
            press("[");
          },
          act: () => press("["),
          shown: () => menu()?.getAttribute("data-menu") === "link" && rows() > 10,
          after: () => {
            press("Escape");
            editor.commands.deleteRange({ from: editor.state.selection.from - 2, to: editor.state.selection.from });
          },
        },
      };
      const { setup, act, shown, after } = kinds[kind];
      (async () => {
        const out = [];
        for (let i = 0; i < count; i += 1) {
          setup();
          // the set-up's own drawing is done first; the key then falls just after a frame
          await nextFrame();
          await afterRender();
          await nextFrame();
          await afterRender();
          const t0 = performance.now();
          act();
          await microtasks();
          const handled = performance.now();
          const frame = await nextFrame();
          const rendered = await afterRender();
          const ok = Boolean(shown());
          const next = await nextFrame();
          out.push({ handle: handled - t0, wait: frame - handled, render: rendered - frame, next: next - frame, cost: handled - t0 + rendered - frame, ok });
          after();
        }
        // the frame clock alone
        const idle = [];
        let last = await nextFrame();
        for (let i = 0; i < idleCount; i += 1) {
          const now = await nextFrame();
          idle.push(now - last);
          last = now;
        }
        done({ trials: out, idle });
      })();
    },
    kind,
    count,
    idleCount,
  );
}

async function report(browser, label) {
  for (const kind of ["floor", "char", "slash", "filter", "picker"]) {
    // one trial a call: under load a frame can take hundreds of milliseconds, and a call has a
    // time limit
    const trials = [];
    for (let i = 0; i < WARM_UP + runs; i += 1) trials.push(...(await pageTrials(browser, kind, 1)).trials);
    const timed = trials.slice(WARM_UP);
    const figures = PHASES.map((phase) => `${phase} ${median(timed.map((t) => t[phase])).toFixed(1)}`).join(", ");
    const p90 = percentile(
      timed.map((t) => t.cost),
      90,
    ).toFixed(1);
    const missing = timed.filter((t) => !t.ok).length;
    console.log(`${label} ${kind}: medians ${figures} ms; cost p90 ${p90} ms${missing ? `; not drawn in its frame ${missing} of ${runs}` : ""}`);
  }
  const { idle } = await pageTrials(browser, "floor", 0, runs);
  console.log(`${label} idle frame interval: median ${median(idle).toFixed(1)} ms, p90 ${percentile(idle, 90).toFixed(1)} ms`);
}

async function measure(browser) {
  if (!(await mainScreen(browser))) throw new Error("the main screen did not appear");
  await waitFor(() => clickRow(browser, "Bench"), 8000);
  if (!(await waitFor(() => editorOf(browser, "Bench"), 10000))) throw new Error("the page did not open in the editor");
  const load = (text) =>
    browser.execute((text) => {
      const editor = document.querySelector(".ProseMirror").editor;
      editor.commands.setNoteText(text, { emitUpdate: false });
      return editor.storage.markdown.getMarkdown();
    }, text);
  const small = await load(section(1));
  await report(browser, `short note (${Buffer.byteLength(small)} bytes):`);
  const sectionBytes = Buffer.byteLength(small) + 2;
  const large = await load(mixedNote(Math.ceil(targetBytes / sectionBytes)));
  await report(browser, `large note (${Buffer.byteLength(large)} bytes):`);
  console.log(`budget: one frame, ${FRAME_MS} ms of cost`);
  await closeThroughPage(run, browser);
}

const run = programRun("kestry-menu-bench-", "notes");

await runBenchSession(run, benchPageTree(PAGES), measure);
