// Tools panel and Home benchmark in the real web view, on a workspace made here through the
// headless host: a page holding a table of 500 rows and 2,000 other pages.
//
//   table   the cursor moved to another cell of the 500-row table: the time of one selection
//           change, which the page answers by letting the table tools inspect the table (its
//           grid, the cell and the column's statistics); the median of 200 moves
//   home    a click on Home from the table page to its first paint (the frame after the first
//           page card is in the document), and to all 2,000 cards drawn; one a start
//
// Not a test: prints each figure with the machine's load.
//   node bench/tools_home_webview_bench.mjs [tries]          (default 3)
import { execSync } from "node:child_process";
import { startDriver, waitFor } from "../tests/e2e/harness.mjs";
import { clickRow, closeThroughPage, prepareWorkspace, programMissing, programRun, programSession } from "../tests/e2e/program.mjs";

const tries = Number(process.argv[2] ?? 3);
const PAGES = 2000;
const ROWS = 500;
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
const tableTimes = [];
const homeTimes = [];
const allTimes = [];
try {
  for (let t = 0; t < tries; t++) {
    await programSession(run, port, async (browser) => {
      await waitFor(() => browser.execute(() => Boolean(document.querySelector("[data-home-view]"))), 30000);
      await waitFor(() => clickRow(browser, "Ledger"), 10000);
      await waitFor(() => browser.execute(() => Boolean(document.querySelector(".ProseMirror")?.editor?.state.doc.firstChild)), 10000);
      const perMove = await browser.execute((rows) => {
        const editor = document.querySelector(".ProseMirror").editor;
        const cells = [];
        editor.state.doc.descendants((node, pos) => {
          if (node.type.name === "tableCell") cells.push(pos + 2);
          return cells.length < rows * 3;
        });
        editor.commands.focus();
        const times = [];
        for (let i = 0; i < 200; i++) {
          const at = cells[(i * 7919) % cells.length];
          const t0 = performance.now();
          editor.commands.setTextSelection(at);
          times.push(performance.now() - t0);
        }
        times.sort((a, b) => a - b);
        return times[Math.floor(times.length / 2)];
      }, ROWS);
      tableTimes.push(perMove);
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
console.log(`[bench] selection move in a ${ROWS}-row table (table tools inspect): median ${median(tableTimes).toFixed(2)} ms over ${tries} starts (${tableTimes.map((v) => v.toFixed(2)).join(", ")}); target 2 ms; ${load()}`);
console.log(`[bench] Home with ${PAGES} pages, click to first paint: median ${median(homeTimes).toFixed(0)} ms (${homeTimes.map((v) => v.toFixed(0)).join(", ")}); target 200 ms; ${load()}`);
console.log(`[bench] Home with ${PAGES} pages, click to every card drawn: median ${median(allTimes).toFixed(0)} ms (${allTimes.map((v) => v.toFixed(0)).join(", ")}); ${load()}`);
