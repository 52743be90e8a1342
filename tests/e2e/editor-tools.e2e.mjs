// End-to-end test of the page editor's block handle and floating toolbar in the real program:
// a drag of a block's grip (dispatched drag events, as the web view's own drag would send them)
// below another block moves it once in the stored text, and at page editor widths of 700 and
// 450 px the toolbar folds the buttons the layout names into "More".
// Prints one line per check and ends with "N passed, N failed".
import { mkdirSync } from "node:fs";
import path from "node:path";
import { check, sleep, waitFor } from "./harness.mjs";
import { editorOf } from "./page_editor.mjs";
import { clickRow, closeThroughPage, mainScreen, programRun, programSession, runProgramSuite, storedContent } from "./program.mjs";

const run = programRun("kestry-editor-tools-e2e-", "notes");
const BLOCKS = "First line\n\nSecond line\n\nThird line\n";

// In the page: the grip is shown over block `from`, dragged, and dropped on the lower half of
// block `onto` (inside the text, where the editor's own drop runs first).
function dragBlock(from, onto) {
  const content = document.querySelector(".ProseMirror");
  const blocks = [...content.children];
  const source = blocks[from].getBoundingClientRect();
  const target = blocks[onto];
  const box = target.getBoundingClientRect();
  const at = { clientX: Math.round(box.left + 10), clientY: Math.round(box.top + box.height * 0.75) };
  blocks[from].dispatchEvent(new MouseEvent("mousemove", { bubbles: true, clientX: source.left + 5, clientY: source.top + source.height / 2 }));
  const grip = document.querySelector(".kestry-block-grip");
  const shown = grip && getComputedStyle(grip.parentElement).display !== "none";
  const data = new DataTransfer();
  const send = (element, type, point = {}) => {
    const event = new DragEvent(type, { bubbles: true, cancelable: true, dataTransfer: data, ...point });
    element.dispatchEvent(event);
    return event;
  };
  send(grip, "dragstart");
  send(target, "dragover", at);
  const indicator = document.querySelector("[data-kestry-drop-indicator]");
  const line = indicator && getComputedStyle(indicator).display !== "none";
  const drop = send(target, "drop", at);
  send(grip, "dragend");
  return { shown: Boolean(shown), line: Boolean(line), types: [...data.types], handled: drop.defaultPrevented };
}

// The toolbar's bar buttons and, with "More" opened, what it holds.
async function toolbarAt(browser, width) {
  const measure = () => browser.execute(() => document.querySelector('[data-kestry-context="page-editor"]')?.getBoundingClientRect().width ?? 0);
  // the width the toolbar last read from its observer
  const seen = () => browser.execute(() => Number(document.querySelector(".kestry-floating-toolbar")?.dataset.width));
  const { width: windowWidth, height } = await browser.getWindowSize();
  await browser.setWindowSize(Math.round(windowWidth + width - (await measure())), height);
  const reached = await waitFor(async () => Math.abs((await measure()) - width) <= 2 && Math.abs((await seen()) - width) <= 2, 4000);
  await sleep(100);
  return browser.execute(async (reached) => {
    const bar = document.querySelector(".kestry-floating-toolbar");
    const ids = () => [...bar.querySelectorAll(":scope > button[data-item]")].map((b) => b.dataset.item);
    const shown = ids();
    bar.querySelector('[data-item="more"]')?.click();
    await new Promise((resolve) => setTimeout(resolve, 200));
    const more = [...bar.querySelectorAll('[data-menu="more"] [data-more]')].map((b) => b.dataset.more);
    bar.querySelector('[data-item="more"]')?.click();
    return { reached, seen: bar.dataset.width, width: document.querySelector('[data-kestry-context="page-editor"]').getBoundingClientRect().width, bar: shown, more };
  }, reached);
}

async function toolsSession(browser) {
  check("the main screen appears", await mainScreen(browser));
  await waitFor(() => clickRow(browser, "Blocks"), 8000);
  await waitFor(() => editorOf(browser, "Blocks"), 10000);
  await sleep(500);

  const drag = await browser.execute(dragBlock, 0, 1);
  check("hovering a block shows its grip, and a drag over another draws the drop line", drag.shown && drag.line, JSON.stringify(drag));
  check("the grip's drag carries the block's position and text", drag.types.includes("kestry/editor-node-pos") && drag.types.includes("text/plain"), JSON.stringify(drag));
  const moved = await waitFor(async () => {
    const text = (await editorOf(browser, "Blocks"))?.text ?? "";
    return text.indexOf("Second line") < text.indexOf("First line") ? text : null;
  }, 3000);
  check("the dragged block lands below the block it was dropped on", Boolean(moved), JSON.stringify(moved));
  const stored = await waitFor(() => {
    const text = storedContent(run, "Blocks") ?? storedContent(run, "Blocks.md") ?? "";
    return text.includes("Second line\n\nFirst line") ? text : null;
  }, 9000, 300);
  check(
    "the stored text holds the moved block once, after the other",
    Boolean(stored) && stored.split("First line").length === 2 && stored.indexOf("Third line") > stored.indexOf("First line"),
    JSON.stringify(stored),
  );

  const wide = await toolbarAt(browser, 700);
  check(
    "at 700 px the bar keeps ordered list, math, task, event and print",
    wide.reached && ["ordered", "math", "task", "event", "print", "more"].every((id) => wide.bar.includes(id)) && !wide.bar.includes("bullet"),
    JSON.stringify(wide),
  );
  check('at 700 px "More" holds strike, code, bullet list, quote and rule', JSON.stringify(wide.more) === JSON.stringify(["strike", "code", "bullet", "quote", "rule"]), JSON.stringify(wide));
  const narrow = await toolbarAt(browser, 450);
  check(
    'at 450 px "More" also holds image and columns',
    narrow.reached && ["image", "columns", "ordered", "math", "print"].every((id) => narrow.more.includes(id)) && !narrow.bar.includes("image") && !narrow.bar.includes("columns"),
    JSON.stringify(narrow),
  );
  mkdirSync(run.artifacts, { recursive: true });
  await browser.saveScreenshot(path.join(run.artifacts, "editor-toolbar-450.png"));
  await toolbarAt(browser, 1000);

  const status = await closeThroughPage(run, browser);
  check("appClose ends the program with status 0", status === "0", `status '${status}'`);
}

await runProgramSuite(run, async (port) => programSession(run, port, toolsSession), {
  fixture: [
    { cmd: "create_note", args: { relativePath: "Blocks", isFolder: false } },
    { cmd: "save_note", args: { relativePath: "Blocks", content: BLOCKS } },
  ],
});
