// Page tree benchmark in the real web view: the real program with the real front end on a large
// workspace (made by bench/tree_webview.sh), timed from the program's spawn and inside the page.
//
//   start   spawn of the program (the driver's new session) to the main screen with the tree's
//           first row drawn, as seen from here (polled every 20 ms); beside it the page's own
//           time from its navigation to that moment
//   expand  a click on a folder of many pages: the time to its first row, and the longest frame
//           until a second after it
//   scroll  the sidebar scrolled from the top to that folder's row (the top level's rows), and
//           through that folder's rows, a step a frame, down until its last
//           row is in view and back up: the time to the last row, and the longest frame
//
// Frames are the gaps between requestAnimationFrame callbacks, so a task that holds the page's
// thread shows as one long frame; long tasks are counted as well where the web view reports
// them. Several program starts; prints each figure's median and worst, first on a workspace of
// sixty pages (the floor: what this machine gives at all), then on the given one. Not a test.
//
//   node bench/tree_webview_bench.mjs <workspace> [starts] [folder]      (default 3 and "inbox")
import { spawnSync } from "node:child_process";
import { rmSync } from "node:fs";
import { startDriver, waitFor } from "../tests/e2e/harness.mjs";
import { clickRow, closeThroughPage, invokeHeadless, prepareWorkspace, programMissing, programRun, programSession } from "../tests/e2e/program.mjs";

const workspace = process.argv[2];
const starts = Number(process.argv[3] ?? 3);
const folder = process.argv[4] ?? "inbox";
const START_TARGET_MS = 2000;
const FRAME_TARGET_MS = 100;
const SCROLL_STEP_PX = 240;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];
const worst = (values) => Math.max(...values);
const figures = (values) => `median ${median(values).toFixed(0)} ms, worst ${worst(values).toFixed(0)} ms (${values.map((v) => v.toFixed(0)).join(", ")})`;

// Records the gaps between animation frames (and long tasks) until `stopFrames`.
function startFrames(browser) {
  return browser.execute(() => {
    const record = { gaps: [], longTasks: [], on: true };
    window.__treeBenchFrames = record;
    let last = performance.now();
    const tick = (now) => {
      record.gaps.push(now - last);
      last = now;
      if (record.on) requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
    if (PerformanceObserver.supportedEntryTypes?.includes("longtask")) {
      record.observer = new PerformanceObserver((list) => record.longTasks.push(...list.getEntries().map((e) => e.duration)));
      record.observer.observe({ type: "longtask" });
    }
  });
}

function stopFrames(browser) {
  return browser.execute(() => {
    const record = window.__treeBenchFrames;
    record.on = false;
    record.observer?.disconnect();
    const sorted = [...record.gaps].sort((a, b) => a - b);
    return { longest: Math.max(0, ...sorted), typical: sorted[Math.floor(sorted.length / 2)] ?? 0, frames: sorted.length, longTasks: record.longTasks };
  });
}

const rowCount = (browser, prefix) =>
  browser.execute((prefix) => document.querySelectorAll(`[data-tree-path^="${CSS.escape(prefix)}"]`).length, prefix);

// Clicks the folder and waits for its first row, then for the frames to settle.
async function expand(browser) {
  await startFrames(browser);
  const t0 = Date.now();
  await clickRow(browser, folder);
  const first = await waitFor(async () => ((await rowCount(browser, `${folder}/`)) > 0 ? Date.now() : 0), 20000, 10);
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const frames = await stopFrames(browser);
  if (!first) throw new Error("the folder's rows did not appear");
  return { first: first - t0, drawn: await rowCount(browser, `${folder}/`), ...frames };
}

// Scrolls the sidebar's scrolling region a step a frame from `fromPath`'s row (the top without
// one) until `toPath`'s row is in view, then back up to where it started, within the driver's
// script time. Answers the steps, the time to `toPath`'s row and the frames.
async function scroll(browser, fromPath, toPath) {
  await startFrames(browser);
  const done = await browser.executeAsync(
    (fromPath, toPath, step, done) => {
      const region = document.querySelector('[aria-label="Sidebar navigation and files"]');
      const offset = (element) => element.getBoundingClientRect().top - region.getBoundingClientRect().top + region.scrollTop;
      const row = (path) => document.querySelector(`[data-tree-path="${CSS.escape(path)}"]`);
      const top = fromPath ? offset(row(fromPath)) : 0;
      const started = performance.now();
      const until = started + 25000;
      region.scrollTop = top;
      let steps = 0;
      let reached = 0;
      const move = () => {
        steps += 1;
        if (!reached) {
          const target = row(toPath);
          if (target && offset(target) + target.offsetHeight <= region.scrollTop + region.clientHeight) reached = performance.now() - started;
          else region.scrollTop = Math.min(region.scrollHeight - region.clientHeight, region.scrollTop + step);
        } else {
          region.scrollTop = Math.max(top, region.scrollTop - step);
        }
        if ((reached && region.scrollTop <= top + 1) || performance.now() > until) return done({ steps, reached });
        requestAnimationFrame(move);
      };
      requestAnimationFrame(move);
    },
    fromPath,
    toPath,
    SCROLL_STEP_PX,
  );
  const frames = await stopFrames(browser);
  if (!done.reached) throw new Error(`the row ${toPath} was not reached`);
  return { ...done, ...frames };
}

// Scrolls the folder's row into view at the top of the sidebar, as a user would before opening it.
async function showAtTop(browser) {
  const travelled = await scroll(browser, null, folder);
  // Back at the top, the folder's row may be unmounted again (only rows near the view are):
  // the sidebar goes down to it once more, unmeasured, a step a frame.
  const shown = await browser.executeAsync(
    (folder, step, done) => {
      const region = document.querySelector('[aria-label="Sidebar navigation and files"]');
      const until = performance.now() + 25000;
      const move = () => {
        const row = document.querySelector(`[data-tree-path="${CSS.escape(folder)}"]`);
        const top = row ? row.getBoundingClientRect().top - region.getBoundingClientRect().top : Infinity;
        if (top < region.clientHeight) {
          region.scrollTop += top;
          return done(true);
        }
        if (performance.now() > until) return done(false);
        region.scrollTop += step;
        requestAnimationFrame(move);
      };
      requestAnimationFrame(move);
    },
    folder,
    SCROLL_STEP_PX,
  );
  if (!shown) throw new Error(`the row ${folder} was not found again`);
  // The rows mounted for the folder's new place settle before it is opened.
  await new Promise((resolve) => setTimeout(resolve, 300));
  return travelled;
}

async function collapse(browser) {
  await clickRow(browser, folder);
  await waitFor(async () => (await rowCount(browser, `${folder}/`)) === 0, 10000);
}

function session(run, results, spawned, lastPath) {
  return async function measure(browser) {
    const shown = await waitFor(
      () =>
        browser.execute(() => {
          const ready = document.querySelector('button[title="Create Page"], button[data-kestry-title="Create Page"]') && document.querySelector("[data-tree-path]");
          return ready ? performance.now() : 0;
        }),
      60000,
      20,
    );
    const start = Date.now() - spawned;
    if (!shown) throw new Error("the main screen did not appear");
    results.start.push(start);
    results.inPage.push(shown);
    const rows = await browser.execute(() => document.querySelectorAll("[data-tree-path]").length);
    console.log(`start: ${start} ms from the spawn, ${shown.toFixed(0)} ms in the page; ${rows} rows drawn`);
    // The start's own work settles before the folder is opened.
    await new Promise((resolve) => setTimeout(resolve, 1500));
    const travelled = await showAtTop(browser);
    results.toFolder.push(travelled.reached);
    results.scrollFrame.push(travelled.longest);
    results.longTasks.push(...travelled.longTasks);
    console.log(`scroll to "${folder}": ${travelled.steps} steps, the row in view after ${travelled.reached.toFixed(0)} ms, longest frame ${travelled.longest.toFixed(0)} ms (median ${travelled.typical.toFixed(0)} ms) over ${travelled.frames} frames`);
    const opened = await expand(browser);
    results.firstRow.push(opened.first);
    results.expandFrame.push(opened.longest);
    results.longTasks.push(...opened.longTasks);
    console.log(`expand: first row ${opened.first} ms, ${opened.drawn} rows drawn, longest frame ${opened.longest.toFixed(0)} ms (median ${opened.typical.toFixed(0)} ms) over ${opened.frames} frames`);
    const scrolled = await scroll(browser, folder, lastPath);
    results.lastRow.push(scrolled.reached);
    results.scrollFrame.push(scrolled.longest);
    results.longTasks.push(...scrolled.longTasks);
    console.log(`scroll through "${folder}": ${scrolled.steps} steps, the last row in view after ${scrolled.reached.toFixed(0)} ms, longest frame ${scrolled.longest.toFixed(0)} ms (median ${scrolled.typical.toFixed(0)} ms) over ${scrolled.frames} frames`);
    // The next start opens with the folder closed again.
    await collapse(browser);
    await closeThroughPage(run, browser);
  };
}

// The tree as the headless host reports it (an answer of several megabytes).
function workspaceTree(run) {
  const input = `${JSON.stringify({ id: 1, cmd: "get_workspace_tree" })}\n`;
  const done = spawnSync(run.invokeBinary, [], { env: run.env, input, encoding: "utf8", maxBuffer: 1 << 30 });
  const answer = done.stdout.split("\n").filter(Boolean).map((line) => JSON.parse(line)).find((line) => line.id === 1);
  if (!answer?.ok) throw new Error(`get_workspace_tree failed: ${done.stdout.slice(0, 2000)}${done.stderr.slice(0, 2000)}`);
  return answer.value;
}

// `starts` program starts on the workspace at `workspace` (made elsewhere) or, without one, on a
// workspace of `floorPages` pages in the folder made here; prints the figures and answers them.
async function measureWorkspace(name, { workspace, floorPages = 0 }) {
  const run = programRun("kestry-tree-bench-", "floor");
  const results = { start: [], inPage: [], toFolder: [], firstRow: [], lastRow: [], expandFrame: [], scrollFrame: [], longTasks: [] };
  let driver = null;
  try {
    const missing = programMissing(run);
    if (missing) throw new Error(missing);
    const opening = workspace
      ? invokeHeadless(run, [
          { cmd: "initialize_workspace", args: { workspacePath: workspace } },
          { cmd: "save_settings", args: { settings: { hasCompletedOnboarding: true } } },
        ])
      : prepareWorkspace(
          run,
          Array.from({ length: floorPages }, (_, i) => ({ cmd: "save_note", args: { relativePath: `${folder}/note-${i}`, content: "<p>x</p>" } })),
        );
    if (!opening.ok) throw new Error(`the workspace could not be opened: ${opening.output.slice(0, 2000)}`);
    const tree = workspaceTree(run);
    const entry = tree.find((e) => Array.isArray(e) && e[0] === folder);
    if (!entry) throw new Error(`the workspace has no top folder "${folder}"`);
    const lastPath = `${folder}/${entry.at(-1)}`;
    console.log(`${name}: ${tree.length} top entries; folder "${folder}" holds ${entry.length - 1} entries`);
    const started = await startDriver(run.env);
    driver = started.driver;
    for (let i = 0; i < starts; i += 1) {
      const spawned = Date.now();
      await programSession(run, started.port, session(run, results, spawned, lastPath));
    }
    console.log(`${name}: start to the main screen: ${figures(results.start)}; in the page ${figures(results.inPage)}`);
    console.log(`${name}: scrolled from the top to "${folder}" in ${figures(results.toFolder)}`);
    console.log(`${name}: expand "${folder}": first row ${figures(results.firstRow)}; scrolled to its last row in ${figures(results.lastRow)}`);
    console.log(`${name}: longest frame expanding: ${figures(results.expandFrame)}`);
    console.log(`${name}: longest frame scrolling: ${figures(results.scrollFrame)}`);
    if (results.longTasks.length > 0) console.log(`${name}: long tasks: ${results.longTasks.length}, longest ${worst(results.longTasks).toFixed(0)} ms`);
  } finally {
    driver?.kill("SIGTERM");
    rmSync(run.work, { recursive: true, force: true });
  }
  return results;
}

async function main() {
  try {
    if (!workspace) throw new Error("usage: tree_webview_bench.mjs <workspace> [starts] [folder]");
    // The floor: the same steps on a workspace of a few pages, what this machine gives at all.
    await measureWorkspace("floor (60 pages)", { floorPages: 60 });
    const results = await measureWorkspace("workspace", { workspace });
    const met = worst(results.start) < START_TARGET_MS && worst([...results.expandFrame, ...results.scrollFrame]) < FRAME_TARGET_MS;
    console.log(`target: start under ${START_TARGET_MS} ms, no frame over ${FRAME_TARGET_MS} ms: ${met ? "met" : "missed"} (${starts} starts)`);
  } catch (error) {
    console.log(`[bench] ${error?.stack ?? error}`);
    process.exitCode = 1;
  }
}

await main();
