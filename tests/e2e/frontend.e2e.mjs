// End-to-end test of the real front end in the real program: a data folder with a workspace
// (mirroring on) and onboarding done, prepared through the headless host; then the main screen,
// the theme, the title-bar buttons, local storage across a restart, the page tree's create,
// rename, move and delete checked against the rows and the files, and the tabs and tree found
// again by a second session. Each session ends through appClose, whose exit status the wrapper
// records. Prints one line per check and ends with "N passed, N failed".
import { existsSync, mkdirSync, readdirSync, statSync } from "node:fs";
import path from "node:path";
import { check, sleep, waitFor } from "./harness.mjs";
import {
  clickRow,
  closeThroughPage,
  mainScreen as mainScreenShown,
  prepareWorkspace,
  programRun,
  programSession,
  runProgramSuite,
  sqliteColumn,
  titled,
} from "./program.mjs";

const run = programRun("kestry-fe-e2e-", "Notes");
const { artifacts, workspaceRoot } = run;
const consoleOf = run.read;

// ---- The fixture, the rows and the files ----

function prepareFixture() {
  const prepared = prepareWorkspace(run, [{ cmd: "read_note", args: { relativePath: "Welcome" } }]);
  check("the fixture workspace is prepared through the headless host", prepared.ok, prepared.output);
  return prepared.ok;
}

function pageRows() {
  try {
    return sqliteColumn(run, "SELECT id FROM pages ORDER BY id");
  } catch (error) {
    return [`<sqlite3 failed: ${error}>`];
  }
}
// The workspace's files and folders (outside .kestry), "/" after a folder.
function diskEntries(dir = workspaceRoot, prefix = "") {
  const entries = [];
  for (const name of readdirSync(dir).sort()) {
    if (!prefix && name === ".kestry") continue;
    const full = path.join(dir, name);
    if (statSync(full).isDirectory()) {
      entries.push(`${prefix}${name}/`);
      entries.push(...diskEntries(full, `${prefix}${name}/`));
    } else entries.push(`${prefix}${name}`);
  }
  return entries;
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
async function settles(probe, expected, timeoutMs = 8000) {
  const value = await waitFor(() => (same(probe(), expected) ? true : false), timeoutMs, 200);
  return value ? { ok: true, detail: "" } : { ok: false, detail: `got ${JSON.stringify(probe())}, want ${JSON.stringify(expected)}` };
}

// ---- The page ----

const titleIsClean = (title) => !title.startsWith("ERR:") && !title.startsWith("REJ:");
let titlesSeen = [];
async function title(browser) {
  const t = await browser.getTitle();
  titlesSeen.push(t);
  return t;
}
const treeRows = (browser) =>
  browser.execute(() => [...document.querySelectorAll("[data-tree-path]")].map((e) => e.getAttribute("data-tree-path")));
const tabLabels = (browser) =>
  browser.execute(() => [...document.querySelectorAll('[role="tablist"][aria-label="Workspace tabs"] [role="tab"]')].map((e) => e.textContent.trim()));

const mainScreen = (browser) => mainScreenShown(browser, titlesSeen);

// Types a name into the tree's rename field and confirms it, as the field's own handlers see it.
async function typeName(browser, name) {
  const field = await waitFor(() => browser.execute(() => Boolean(document.querySelector('input[aria-label="New name"]'))), 5000);
  if (!field) return false;
  return browser.execute((name) => {
    const input = document.querySelector('input[aria-label="New name"]');
    input.value = name;
    input.dispatchEvent(new Event("input", { bubbles: true }));
    input.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true }));
    return true;
  }, name);
}

// HTML5 drags are not fired by WebDriver actions: the page's own script dispatches them.
async function dragRowInto(browser, from, into) {
  return browser.execute(
    (from, into) => {
      const source = document.querySelector(`[data-tree-path="${CSS.escape(from)}"]`);
      const target = document.querySelector(`[data-tree-path="${CSS.escape(into)}"]`);
      if (!source || !target) return false;
      const data = new DataTransfer();
      const rect = target.getBoundingClientRect();
      const at = { bubbles: true, cancelable: true, dataTransfer: data, clientX: rect.left + 10, clientY: rect.top + rect.height / 2 };
      source.dispatchEvent(new DragEvent("dragstart", at));
      target.dispatchEvent(new DragEvent("dragenter", at));
      target.dispatchEvent(new DragEvent("dragover", at));
      target.dispatchEvent(new DragEvent("drop", at));
      source.dispatchEvent(new DragEvent("dragend", at));
      return true;
    },
    from,
    into,
  );
}

// The page's console, which the program writes out under --automation.
const consoleText = () => consoleOf(".stdout") + consoleOf(".stderr");
function policyViolations() {
  const text = consoleText();
  return text.split("\n").filter((l) => /Content Security Policy|Refused to (load|execute|apply|connect)/i.test(l));
}

// ---- The sessions ----

async function firstSession(browser) {
  const shown = await mainScreen(browser);
  const testPage = !shown && (await browser.execute(() => Boolean(window.__testPage)));
  check("the main screen appears", shown, testPage ? `${run.binary} packs the shell's test page, not the front end` : "");
  check("the page is the packed front end", (await browser.getUrl()).startsWith("kestry://localhost/"));

  // Put the theme mode and a probe value in local storage; the second session reads them.
  await browser.execute(() => {
    localStorage.setItem("mode-watcher-mode", "dark");
    localStorage.setItem("kestry-e2e-probe", "kept across a restart");
  });

  // The title-bar buttons. The bridge is frozen and keeps its own channel, so the calls cannot
  // be watched from the page; a refused or failed operation is logged by the page ("Minimize
  // error:", "Maximize error:"), and the page's console reaches standard output under test.
  // (Under Xvfb no window manager runs, so the window's state itself does not change.)
  for (const label of ["Minimize Window", "Maximize Window"]) await (await browser.$(`button[aria-label="${label}"]`)).click();
  const consoleSeen = await waitFor(() => consoleText().includes("CONSOLE LOG [Cold Startup Profile]"), 5000);
  await sleep(500);
  const windowErrors = consoleText().split("\n").filter((l) => /(Minimize|Maximize) error/.test(l));
  check("the minimise and maximise buttons reach the window without an error", consoleSeen && windowErrors.length === 0, windowErrors.join("\n") || "no console output seen");

  // ---- The page tree, mirroring on ----
  check("the fixture starts with the welcome page", same(pageRows(), ["Welcome"]), JSON.stringify(pageRows()));

  await (await browser.$(titled("Create Folder"))).click();
  const folderNamed = await typeName(browser, "Projects");
  const folder = await settles(() => diskEntries(), ["Projects/", "Welcome.md"]);
  check("Create Folder makes a folder on disk, named in place", folderNamed && folder.ok, folder.detail);
  check("the tree shows the folder", await waitFor(async () => (await treeRows(browser)).includes("Projects"), 5000));

  await (await browser.$(titled("Create Page"))).click();
  const created = await settles(() => pageRows(), ["Untitled", "Welcome"]);
  check("Create Page adds a page row", created.ok, created.detail);
  const createdFile = await settles(() => diskEntries(), ["Projects/", "Untitled.md", "Welcome.md"]);
  check("and its mirrored file", createdFile.ok, createdFile.detail);

  // Rename through the row's menu.
  await waitFor(() => clickRow(browser, "Untitled", { type: "contextmenu", button: 2 }), 5000);
  const renameItem = await browser.$("//*[@role='menuitem' and normalize-space(.)='Rename']");
  const menuShown = await renameItem.waitForExist({ timeout: 5000 }).catch(() => false);
  if (menuShown) await renameItem.click();
  else await browser.saveScreenshot(path.join(artifacts, "no-row-menu.png"));
  const renamed = menuShown && (await typeName(browser, "Plan"));
  const renamedRows = await settles(() => pageRows(), ["Plan", "Welcome"]);
  const renamedFiles = await settles(() => diskEntries(), ["Plan.md", "Projects/", "Welcome.md"]);
  check("renaming a page renames its row and its file", renamed && renamedRows.ok && renamedFiles.ok, renamedRows.detail + renamedFiles.detail);

  // Move into the folder by dragging.
  await waitFor(async () => (await treeRows(browser)).includes("Plan"), 5000);
  const dragged = await dragRowInto(browser, "Plan", "Projects");
  const movedRows = await settles(() => pageRows(), ["Projects/Plan", "Welcome"]);
  const movedFiles = await settles(() => diskEntries(), ["Projects/", "Projects/Plan.md", "Welcome.md"]);
  check("dragging a page onto a folder moves its row and its file", dragged && movedRows.ok && movedFiles.ok, movedRows.detail + movedFiles.detail);

  // A page to delete (new pages go to the open page's folder), then delete it through its
  // menu and the confirmation.
  await (await browser.$(titled("Create Page"))).click();
  const second = await settles(() => pageRows(), ["Projects/Plan", "Projects/Untitled", "Welcome"]);
  check("a new page goes into the open page's folder", second.ok, second.detail);
  await waitFor(() => clickRow(browser, "Projects/Untitled", { type: "contextmenu", button: 2 }), 5000);
  const deleteItem = await browser.$("//*[@role='menuitem' and normalize-space(.)='Delete']");
  if (await deleteItem.waitForExist({ timeout: 5000 }).catch(() => false)) await deleteItem.click();
  const confirm = await browser.$("//button[normalize-space(.)='Delete']");
  if (await confirm.waitForExist({ timeout: 5000 }).catch(() => false)) await confirm.click();
  const deletedRows = await settles(() => pageRows(), ["Projects/Plan", "Welcome"]);
  const deletedFiles = await settles(() => diskEntries(), ["Projects/", "Projects/Plan.md", "Welcome.md"]);
  check("deleting a page removes its row and its file", deletedRows.ok && deletedFiles.ok, deletedRows.detail + deletedFiles.detail);

  // Two tabs: the welcome page in the current tab, the plan in a new one.
  await clickRow(browser, "Welcome");
  await waitFor(async () => (await treeRows(browser)).includes("Projects/Plan"), 5000);
  await clickRow(browser, "Projects/Plan", { altKey: true });
  const tabs = await waitFor(async () => {
    const labels = await tabLabels(browser);
    return labels.some((l) => l.includes("Welcome")) && labels.some((l) => l.includes("Plan")) ? labels : null;
  }, 5000);
  check("two tabs are open", Boolean(tabs), JSON.stringify(await tabLabels(browser)));
  firstTree = await treeRows(browser);
  firstTabs = await tabLabels(browser);

  check("the window title never started with ERR: or REJ:", titlesSeen.every(titleIsClean) && titleIsClean(await title(browser)), JSON.stringify(titlesSeen));
  await browser.saveScreenshot(path.join(artifacts, "main-screen.png"));
  check("a screenshot is kept", existsSync(path.join(artifacts, "main-screen.png")));

  const status = await closeThroughPage(run, browser);
  check("appClose ends the program with status 0", status === "0", `status '${status}'`);
}

let firstTree = [];
let firstTabs = [];

async function secondSession(browser) {
  titlesSeen = [];
  check("the main screen appears again", await mainScreen(browser));
  const theme = await browser.execute(() => ({
    dark: document.documentElement.classList.contains("dark"),
    scheme: getComputedStyle(document.documentElement).colorScheme,
    background: getComputedStyle(document.body).backgroundColor,
  }));
  const [r, g, b] = (theme.background.match(/\d+/g) ?? [255, 255, 255]).map(Number);
  check("the stored theme mode gives the dark class and dark colours", theme.dark && r + g + b < 200, JSON.stringify(theme));
  const probe = await browser.execute(() => localStorage.getItem("kestry-e2e-probe"));
  check("a value put in local storage survives a restart", probe === "kept across a restart", String(probe));

  // Folders the first session left open are open again; the tree and the tabs are the same.
  const tree = await waitFor(async () => {
    const rows = await treeRows(browser);
    return same(rows, firstTree) ? rows : null;
  }, 8000);
  check("the second session finds the same tree", Boolean(tree), `${JSON.stringify(await treeRows(browser))} vs ${JSON.stringify(firstTree)}`);
  const tabs = await waitFor(async () => {
    const labels = await tabLabels(browser);
    return same(labels, firstTabs) ? labels : null;
  }, 8000);
  check("and the same tabs", Boolean(tabs) && firstTabs.length >= 2, `${JSON.stringify(await tabLabels(browser))} vs ${JSON.stringify(firstTabs)}`);
  check("the rows are unchanged", same(pageRows(), ["Projects/Plan", "Welcome"]), JSON.stringify(pageRows()));
  check("the window title never started with ERR: or REJ:", titlesSeen.every(titleIsClean) && titleIsClean(await title(browser)), JSON.stringify(titlesSeen));
  await browser.saveScreenshot(path.join(artifacts, "second-session.png"));

  const status = await closeThroughPage(run, browser);
  check("appClose ends the second session with status 0", status === "0", `status '${status}'`);
}

await runProgramSuite(
  run,
  async (port) => {
    await programSession(run, port, firstSession);
    const firstViolations = policyViolations();
    await programSession(run, port, secondSession);
    const violations = [...firstViolations, ...policyViolations()];
    check("no content-security-policy violation is printed", violations.length === 0, violations.join("\n"));
  },
  {
    before: () => {
      if (!prepareFixture()) throw new Error("no fixture");
      mkdirSync(artifacts, { recursive: true });
    },
  },
);
