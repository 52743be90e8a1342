// End-to-end test of the page editor in the real program with the real front end: a
// workspace with Markdown mirroring on and two pages, prepared through the headless host; a
// page typed and formatted with the keyboard (bold by Ctrl+B and by typed "**", a bullet
// list, a code block holding "$x$" and "\*", a table inserted at the cursor), saved, and found
// again after a reload of the page and after a restart; its mirror file checked against the
// stored text; then two pages edited side by side in a split view. Prints one line per check
// and ends with "N passed, N failed".
import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { check, finishRun, startDriver, waitFor } from "./harness.mjs";
import { ARROW_DOWN, ENTER, clickBelowText, editorOf, pageEditors, typeKeys } from "./page_editor.mjs";
import {
  clickRow,
  closeThroughPage,
  mainScreen,
  prepareWorkspace,
  programMissing,
  programRun,
  programSession,
  storedContent,
} from "./program.mjs";

// A lower-case workspace path: the front end looks a workspace's mirroring mode up by the
// lower-cased path, which is not among the keys the settings write for a mixed-case one.
const run = programRun("kestry-editor-e2e-", "notes");

// The text of the typed part of the first page, as the page stores it.
const TYPED =
  "Plain and **bold** text, also **typed bold** here\n\n- first\n- second\n\n```\n$x$ and \\*\n```\n\nAfter code\n\n";

// A page's mirror file. With no cover and a text that is Markdown (not old HTML), the file
// holds the stored text itself.
const mirrorOf = (id) => {
  const file = path.join(run.workspaceRoot, `${id}.md`);
  return existsSync(file) ? readFileSync(file, "utf8") : null;
};

// Waits until the editor of each named page shows "saved" and its text is the stored one;
// answers the editors by title, or null.
async function savedAsShown(browser, titles, timeoutMs = 12000) {
  let last = [];
  const done = await waitFor(async () => {
    last = await pageEditors(browser);
    const found = titles.map((t) => last.find((e) => e.title === t && e.text !== null));
    if (!found.every((e) => e && e.saveState === "saved" && storedContent(run, e.title) === e.text)) return null;
    return Object.fromEntries(found.map((e) => [e.title, e]));
  }, timeoutMs, 150);
  if (!done) console.log(`[e2e] editors: ${JSON.stringify(last)}`);
  return done;
}

// The text of a node of an editor's document (as JSON).
const textOf = (n) => (n.text ?? "") + (n.content ?? []).map(textOf).join("");

// The table in an editor's document: rows of cells as { type, text }.
function tableOf(json) {
  const table = JSON.parse(json).content?.find((n) => n.type === "table");
  return table ? table.content.map((row) => row.content.map((cell) => ({ type: cell.type, text: textOf(cell) }))) : null;
}

const typedJson = {};

async function typingSession(browser) {
  check("the main screen appears", await mainScreen(browser));
  await waitFor(() => clickRow(browser, "Alpha"), 8000);
  const opened = await waitFor(() => editorOf(browser, "Alpha"), 10000);
  check("a page opens in the editor, empty", opened?.text === "", JSON.stringify(opened));
  check("a click below the text puts the cursor in the editor", await clickBelowText(browser, "Alpha"));

  // Bold twice (the shortcut, then typed asterisks), a list ended by an empty item, a code
  // block made by typing its fence, left with the down arrow.
  await typeKeys(browser, "Plain and ");
  await browser.keys(["Control", "b"]);
  await typeKeys(browser, "bold");
  await browser.keys(["Control", "b"]);
  await typeKeys(browser, ` text, also **typed bold** here${ENTER}- first${ENTER}second${ENTER}${ENTER}\`\`\` `);
  await typeKeys(browser, `$x$ and \\*${ARROW_DOWN}After code`);
  const typed = await editorOf(browser, "Alpha");
  check("typed formatting gives bold, a list and a code block in the text", typed?.text === TYPED.slice(0, -2), JSON.stringify(typed?.text));

  // The table comes from the page's own event, at the cursor of the focused editor.
  await browser.execute(() =>
    window.dispatchEvent(new CustomEvent("kestry-insert-table", { detail: { rows: 3, cols: 3, withHeaderRow: true } })),
  );
  await waitFor(async () => {
    const shown = await editorOf(browser, "Alpha");
    return shown && tableOf(shown.json);
  }, 3000);
  await typeKeys(browser, "Head");
  const withTable = await editorOf(browser, "Alpha");
  const table = withTable && tableOf(withTable.json);
  const shape = table?.map((row) => row.map((cell) => cell.type));
  const header = ["tableHeader", "tableHeader", "tableHeader"];
  const body = ["tableCell", "tableCell", "tableCell"];
  check("the insert-table event puts a 3 by 3 table with a header row at the cursor", JSON.stringify(shape) === JSON.stringify([header, body, body]), JSON.stringify(table));
  check("and the cursor in its first cell", table?.[0][0].text === "Head", JSON.stringify(table));

  const saved = await savedAsShown(browser, ["Alpha"]);
  check("the page is saved: the status strip says Saved and the stored text is the editor's", saved?.Alpha.saveLabel === "Saved");
  const stored = storedContent(run, "Alpha") ?? "";
  check("the stored text holds the typed Markdown, then the table", stored.startsWith(TYPED) && stored.length > TYPED.length && stored.includes("Head"), JSON.stringify(stored));
  check("the mirror file holds the stored text", mirrorOf("Alpha") === stored, JSON.stringify(mirrorOf("Alpha")));
  typedJson.Alpha = withTable?.json;

  // A reload of the page reads the note back from the program.
  await browser.refresh();
  check("the main screen appears after a reload", await mainScreen(browser));
  if (!(await editorOf(browser, "Alpha"))) await waitFor(() => clickRow(browser, "Alpha"), 8000);
  const reloaded = await waitFor(() => editorOf(browser, "Alpha"), 10000);
  check("after a reload the editor holds the same text", reloaded?.text === stored, JSON.stringify(reloaded?.text));
  check("and the same document", reloaded?.json === typedJson.Alpha, `${reloaded?.json} vs ${typedJson.Alpha}`);

  // Split the view: the new pane takes the focus, and a page opened now goes there.
  await (await browser.$('button[aria-label="Split Vertically"]')).click();
  const split = await waitFor(() => browser.execute(() => document.querySelectorAll("[data-container-id]").length === 2), 5000);
  await waitFor(() => clickRow(browser, "Beta"), 8000);
  const sideBySide = await waitFor(async () => {
    const shown = await pageEditors(browser);
    return shown.length === 2 && shown[0].title === "Alpha" && shown[1].title === "Beta" && shown[1].text !== null;
  }, 10000);
  check("splitting the view shows a second page beside the first", split && sideBySide, JSON.stringify(await pageEditors(browser)));

  check("the left editor takes a click", await clickBelowText(browser, "Alpha"));
  await typeKeys(browser, "Left side");
  check("the right editor takes a click", await clickBelowText(browser, "Beta"));
  await typeKeys(browser, "Right side");
  const both = await savedAsShown(browser, ["Alpha", "Beta"]);
  // The click put the cursor at the end of the note's last paragraph; the rest is unchanged.
  const [before, after] = [typedJson.Alpha, both?.Alpha.json].map((json) => JSON.parse(json ?? '{"content":[]}').content);
  const leftEdited =
    JSON.stringify(after.slice(0, -1)) === JSON.stringify(before.slice(0, -1)) &&
    textOf(after.at(-1) ?? {}) === `${textOf(before.at(-1) ?? {})}Left side`;
  const left = storedContent(run, "Alpha");
  check(
    "both pages are saved with their own text",
    leftEdited && storedContent(run, "Beta") === "Right side",
    `${both?.Alpha.json} after ${typedJson.Alpha}; Beta ${JSON.stringify(storedContent(run, "Beta"))}`,
  );
  check("and both mirror files follow", mirrorOf("Alpha") === left && mirrorOf("Beta") === "Right side", JSON.stringify([mirrorOf("Alpha"), mirrorOf("Beta")]));
  typedJson.Alpha = both?.Alpha.json;
  typedJson.Beta = both?.Beta.json;

  const status = await closeThroughPage(run, browser);
  check("appClose ends the program with status 0", status === "0", `status '${status}'`);
}

async function restartSession(browser) {
  check("the main screen appears after a restart", await mainScreen(browser));
  const shown = await waitFor(async () => {
    const editors = await pageEditors(browser);
    return editors.length === 2 && editors.every((e) => e.text !== null) ? editors : null;
  }, 10000);
  check("the split view comes back with both pages", JSON.stringify(shown?.map((e) => e.title)) === '["Alpha","Beta"]', JSON.stringify(shown));
  for (const id of ["Alpha", "Beta"]) {
    const editor = shown?.find((e) => e.title === id);
    check(`${id}: the stored text and the same document come back`, editor?.text === storedContent(run, id) && editor?.json === typedJson[id], `${editor?.json} vs ${typedJson[id]}`);
  }
  const status = await closeThroughPage(run, browser);
  check("appClose ends the second session with status 0", status === "0", `status '${status}'`);
}

async function main() {
  let driver = null;
  const guard = setTimeout(() => {
    check("the run finishes within 3 minutes", false);
    finishRun(driver, run.work, run.read);
  }, 180000);
  try {
    const missing = programMissing(run);
    if (missing) throw new Error(missing);
    const fixture = prepareWorkspace(run, [
      { cmd: "create_note", args: { relativePath: "Alpha", isFolder: false } },
      { cmd: "create_note", args: { relativePath: "Beta", isFolder: false } },
    ]);
    check("the fixture workspace is prepared through the headless host", fixture.ok, fixture.output);
    if (!fixture.ok) throw new Error("no fixture");
    const started = await startDriver(run.env);
    driver = started.driver;
    await programSession(run, started.port, typingSession);
    await programSession(run, started.port, restartSession);
  } catch (error) {
    check("the run completes", false, String(error?.stack ?? error));
  }
  clearTimeout(guard);
  finishRun(driver, run.work, run.read);
}

await main();
