// Tools panel and Home benchmark in the real web view, on a workspace made here through the
// headless host: a page holding a table of 500 rows and 2,000 other pages.
//
//   table   the cursor moved to another cell of the 500-row table, with the tools panel open on
//           the table tools, 500 moves per batch (table_move_probe.mjs): the whole selection
//           change, the widgets' redraw after it, its phases (the editor's state and view with
//           each plugin, the extension hooks, the page's listeners), and the table tools'
//           inspection of the new selection (`updateFromEditor`) on its own
//   home    a click on Home from the table page to its first paint (the frame after the first
//           page card is in the document), and to all 2,000 cards drawn; one a start
//
// Not a test: prints each figure with the machine's load.
//   node bench/tools_home_webview_bench.mjs [tries]          (default 3)
import { execSync } from "node:child_process";
import { startDriver, waitFor } from "../tests/e2e/harness.mjs";
import { clickRow, closeThroughPage, prepareWorkspace, programMissing, programRun, programSession } from "../tests/e2e/program.mjs";
import { tableMoveProbe } from "./table_move_probe.mjs";

const tries = Number(process.argv[2] ?? 3);
const PAGES = 2000;
const ROWS = 500;
const MOVES = 500;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const load = () => execSync("uptime").toString().trim().replace(/^.*load average: /, "load ");

const run = programRun("kestry-tools-bench-", "bench");
const missing = programMissing(run);
if (missing) throw new Error(missing);
const table = [
  "| Item | Amount | Note |",
  "| --- | --- | --- |",
  ...Array.from({ length: ROWS }, (_, i) => `| item ${i} | ${(i * 37) % 1000} | n${i} |`),
  "",
].join("\n");
const lines = [
  { cmd: "create_note", args: { relativePath: "Ledger", isFolder: false } },
  { cmd: "save_note", args: { relativePath: "Ledger", content: table } },
  ...Array.from({ length: PAGES }, (_, i) => ({ cmd: "create_note", args: { relativePath: `Page ${String(i).padStart(4, "0")}`, isFolder: false } })),
];
const prepared = prepareWorkspace(run, lines);
if (!prepared.ok) throw new Error(`workspace not prepared: ${prepared.output.slice(0, 400)}`);

const { driver, port } = await startDriver(run.env);
const tableRuns = [];
const homeTimes = [];
const allTimes = [];
try {
  for (let t = 0; t < tries; t++) {
    await programSession(run, port, async (browser) => {
      await waitFor(() => browser.execute(() => Boolean(document.querySelector("[data-home-view]"))), 30000);
      await waitFor(() => clickRow(browser, "Ledger"), 10000);
      await waitFor(() => browser.execute(() => Boolean(document.querySelector(".ProseMirror")?.editor?.state.doc.firstChild)), 10000);
      // The cursor into the table, then the panel open so that the table tools are drawn.
      await browser.execute(() => {
        const editor = document.querySelector(".ProseMirror").editor;
        let at = -1;
        editor.state.doc.descendants((node, pos) => void (at < 0 && node.type.name === "tableCell" && (at = pos + 2)));
        editor.commands.setTextSelection(at);
        editor.commands.focus();
      });
      if (!(await browser.execute(() => Boolean(document.querySelector('aside[data-sidebar="tools"]'))))) await browser.keys(["Control", "/"]);
      await waitFor(() => browser.execute(() => Boolean(document.querySelector("[data-table-position]"))), 10000);
      tableRuns.push(await browser.execute(tableMoveProbe, MOVES, ROWS));
      const home = await browser.execute((pages) => new Promise((resolve) => {
        const button = document.querySelector('[title="Home (Drag to move or split)"], [data-kestry-title="Home (Drag to move or split)"]');
        const t0 = performance.now();
        let first = -1;
        button.click();
        const poll = () => {
          const count = document.querySelectorAll("[data-page-card]").length;
          if (first < 0 && count > 0) requestAnimationFrame(() => (first = performance.now() - t0));
          if (count >= pages) requestAnimationFrame(() => resolve({ first, all: performance.now() - t0 }));
          else setTimeout(poll, 5);
        };
        poll();
        setTimeout(() => resolve({ first, all: -1 }), 30000);
      }), PAGES + 1);
      homeTimes.push(home.first);
      allTimes.push(home.all);
      await closeThroughPage(run, browser);
    });
  }
} finally {
  driver.kill("SIGTERM");
}
const ms = (v) => (Number.isFinite(v) ? v.toFixed(3) : "n/a");
const figure = (label, pick) => {
  const values = tableRuns.map(pick);
  console.log(`[bench]   ${label}: median ${ms(median(values))} ms (${values.map(ms).join(", ")})`);
};
console.log(`[bench] cursor move in a ${ROWS}-row table, ${MOVES} moves a batch, per move over ${tries} starts; clock step ${ms(tableRuns[0]?.resolution)} ms; ${load()}`);
figure("updateFromEditor on its own (target 2 ms)", (r) => r.alone);
figure("whole selection change (editor and every listener)", (r) => r.whole.sync);
figure("widgets' redraw after it", (r) => r.whole.redraw);
figure("with the phases timed", (r) => r.phasedSync);
const names = [...new Set(tableRuns.flatMap((r) => Object.keys(r.phases)))]
  .map((name) => ({ name, value: median(tableRuns.map((r) => r.phases[name] ?? 0)) }))
  .sort((a, b) => b.value - a.value);
for (const { name, value } of names.filter((n) => n.value >= 0.005)) console.log(`[bench]     ${name}: ${ms(value)} ms`);
console.log(`[bench] Home with ${PAGES} pages, click to first paint: median ${median(homeTimes).toFixed(0)} ms (${homeTimes.map((v) => v.toFixed(0)).join(", ")}); target 200 ms; ${load()}`);
console.log(`[bench] Home with ${PAGES} pages, click to every card drawn: median ${median(allTimes).toFixed(0)} ms (${allTimes.map((v) => v.toFixed(0)).join(", ")}); ${load()}`);
