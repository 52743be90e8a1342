// End-to-end test of the settings dialog in the real program with the real front end, found by
// the texts the user sees. First session: tags created, nested, renamed and recoloured in the
// tag manager; Escape closing the tag form first and the dialog second. Second session: the
// tags are still there; "Optimize Database" shows its report; Markdown mirroring switched off
// and on again writes the page's file on the next save; the vault set-up form's meter follows
// typing and its advanced mode starts with the password alone where no biometric reader is
// (saving needs the vault's commands); an export to a scripted folder shows
// "Exported <n> pages"; the purge warning names tasks, events and tags, only the exact word
// enables it, and afterwards the tree holds only Welcome; "Change Workspace" with a scripted
// folder switches to it. Prints one line per check and ends with "N passed, N failed".
import { existsSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import path from "node:path";
import { check, sleep, waitFor } from "./harness.mjs";
import { clickBelowText, editorOf, typeKeys } from "./page_editor.mjs";
import { clickRow, closeThroughPage, invokeHeadless, mainScreen, programRun, programSession, runProgramSuite, sqliteColumn, titled } from "./program.mjs";

const run = programRun("kestry-settings-e2e-", "notes");
const exportFolder = path.join(run.work, "exported");
const otherWorkspace = path.join(run.work, "parent", "other");
// The pickers answer in this order: the export's folder, then the workspace to change to.
run.env.KESTRY_E2E_FOLDER_ANSWERS = `${exportFolder}\n${otherWorkspace}`;

async function shot(browser, name) {
  await sleep(400);
  mkdirSync(run.artifacts, { recursive: true });
  await browser.saveScreenshot(path.join(run.artifacts, `settings-${name}.png`));
}

// ---- What the page shows, and what the user does ----

const dialogOpen = (browser) => browser.execute(() => Boolean(document.querySelector('[role="dialog"][aria-label="Kestry Settings"]')));
const shownText = (browser) =>
  browser.execute(() => document.querySelector('[role="dialog"][aria-label="Kestry Settings"]')?.textContent.replace(/\s+/g, " ") ?? "");

// A click through the page: the row buttons show only on hover, and WebDriver would refuse them.
const clickSelector = (browser, selector) =>
  browser.execute((selector) => {
    const element = document.querySelector(selector);
    element?.click();
    return Boolean(element);
  }, selector);

async function pressButton(browser, text) {
  const button = await browser.$(`//button[normalize-space(.)='${text}']`);
  if (!(await button.waitForExist({ timeout: 5000 }).catch(() => false))) return false;
  await button.click();
  return true;
}

async function fill(browser, placeholder, text) {
  const field = await browser.$(`input[placeholder="${placeholder}"]`);
  if (!(await field.waitForExist({ timeout: 5000 }).catch(() => false))) return false;
  await field.setValue(text);
  return true;
}

// The tag form selects its name field 50 ms after it opens; typing starts once it has.
async function fillTagName(browser, text) {
  await waitFor(() => browser.execute(() => document.activeElement?.matches('input[placeholder="e.g. cs101, deep-work..."]')), 3000);
  return fill(browser, "e.g. cs101, deep-work...", text);
}

async function openSettings(browser, tab) {
  await (await browser.$(titled("Settings"))).click();
  if (!(await waitFor(() => dialogOpen(browser), 8000))) return false;
  return pressButton(browser, tab);
}

// The tag manager's rows: name, indentation and dot colour.
const tagRows = (browser) =>
  browser.execute(() =>
    [...document.querySelectorAll("[data-kestry-tag-row]")].map((row) => ({
      name: row.getAttribute("data-kestry-tag-row"),
      indent: parseInt(row.style.paddingLeft, 10),
      color: row.querySelector(".rounded-full")?.style.background ?? "",
    })),
  );
const rowOf = async (browser, name) => (await tagRows(browser)).find((r) => r.name === name) ?? null;
const tagForm = (browser) => browser.execute(() => Boolean(document.querySelector('form[aria-label="Tag form"]')));
const treeRows = (browser) => browser.execute(() => [...document.querySelectorAll("[data-tree-path]")].map((row) => row.getAttribute("data-tree-path")));

// ---- First session: the tag manager ----

async function tagSession(browser) {
  check("the main screen appears", await mainScreen(browser));
  const opened = await openSettings(browser, "Editor & Workspace");
  await shot(browser, "editor-workspace");
  check("Settings opens on the Editor & Workspace tab", opened && (await shownText(browser)).includes("Manage Tags"));

  const created =
    (await pressButton(browser, "Add Tag")) &&
    (await fillTagName(browser, "##FieldWork")) &&
    (await pressButton(browser, "Save Tag")) &&
    (await waitFor(() => rowOf(browser, "fieldwork"), 5000));
  check('"Add Tag" creates #fieldwork, without its "#" and in lower case', Boolean(created), JSON.stringify(await tagRows(browser)));

  const nested =
    (await clickSelector(browser, 'button[aria-label="Add child tag under fieldwork"]')) &&
    (await fillTagName(browser, "samples")) &&
    (await pressButton(browser, "Save Tag")) &&
    (await waitFor(async () => {
      const [parent, child] = [await rowOf(browser, "fieldwork"), await rowOf(browser, "samples")];
      return parent && child && child.indent === parent.indent + 18;
    }, 5000));
  check("a child tag is drawn one level under its parent", Boolean(nested), JSON.stringify(await tagRows(browser)));

  const renamed =
    (await clickSelector(browser, 'button[aria-label="Edit tag fieldwork"]')) &&
    (await fillTagName(browser, "fieldnotes")) &&
    (await clickSelector(browser, 'button[aria-label="Select Scholarly Teal"]')) &&
    (await pressButton(browser, "Update Tag")) &&
    (await waitFor(() => rowOf(browser, "fieldnotes"), 5000));
  const before = await rowOf(browser, "fieldnotes");
  await shot(browser, "tags");
  check("editing renames the tag and keeps its child", Boolean(renamed) && Boolean(await rowOf(browser, "samples")) && !(await rowOf(browser, "fieldwork")));

  // Escape: the open form first, the dialog second.
  await pressButton(browser, "Add Tag");
  const formShown = await waitFor(() => tagForm(browser), 3000);
  await browser.keys("Escape");
  const formGone = await waitFor(async () => !(await tagForm(browser)), 3000);
  const stillOpen = await dialogOpen(browser);
  await browser.keys("Escape");
  const dialogGone = await waitFor(async () => !(await dialogOpen(browser)), 3000);
  check("Escape closes the tag form first, then the dialog", formShown && formGone && stillOpen && dialogGone);

  const stored = sqliteColumn(run, "SELECT name || ' ' || COALESCE(color, '') FROM tags ORDER BY name");
  check(
    "the renamed and recoloured tags are stored",
    stored.includes("fieldnotes #3D6E72") && stored.some((line) => line.startsWith("samples ")),
    JSON.stringify(stored),
  );
  console.log(`[e2e] fieldnotes drawn as ${JSON.stringify(before)}`);
  const status = await closeThroughPage(run, browser);
  check("appClose ends the first session with status 0", status === "0", `status '${status}'`);
}

// ---- Second session: storage, mirroring, export, purge, change of workspace ----

async function storageSession(browser) {
  check("the main screen appears again", await mainScreen(browser));
  await openSettings(browser, "Editor & Workspace");
  const kept = await waitFor(async () => {
    const [parent, child] = [await rowOf(browser, "fieldnotes"), await rowOf(browser, "samples")];
    return parent && child && child.indent === parent.indent + 18;
  }, 5000);
  check("the tags and their nesting stay after a restart", Boolean(kept), JSON.stringify(await tagRows(browser)));

  await pressButton(browser, "Optimize Database");
  const optimized = await waitFor(async () => /Workspace optimized!.*Current DB size: [\d.]+ (B|KB|MB)\./.test(await shownText(browser)), 15000);
  await shot(browser, "optimized");
  check('"Optimize Database" shows its report', optimized, (await shownText(browser)).slice(0, 600));

  await pressButton(browser, "Privacy & Security");
  const badge = await waitFor(async () => (await shownText(browser)).includes("Status: Unprotected"), 5000);
  await shot(browser, "privacy");
  check('the Privacy & Security tab shows "Status: Unprotected"', badge);

  // The set-up form: the meter follows typing; advanced mode without a reader starts with the
  // password alone, and confirming it makes the form ready to save.
  const meter = () => browser.execute(() => document.querySelector("[data-kestry-password-strength]")?.textContent.replace(/\s+/g, " ").trim() ?? null);
  await pressButton(browser, "Require Password");
  await fill(browser, "Enter password (min. 4 characters)...", "password");
  const weak = await waitFor(async () => (await meter())?.includes("Strength: Very Weak") && (await meter()), 15000);
  await shot(browser, "meter-weak");
  await fill(browser, "Enter password (min. 4 characters)...", "marble violin tundra saucepan orbit");
  const strong = await waitFor(async () => /Strength: (Strong|Very Strong)/.test((await meter()) ?? "") && (await meter()), 5000);
  check("the meter follows typing: a common password is Very Weak, a long passphrase strong", Boolean(weak) && Boolean(strong), `${weak} / ${strong}`);
  const hidden = !(await shownText(browser)).includes("Markdown File Mirroring");
  await browser.execute(() => [...document.querySelectorAll("button")].find((b) => b.textContent.trim().startsWith("Advanced"))?.click());
  const selected = await waitFor(
    () => browser.execute(() => [...document.querySelectorAll('button[aria-pressed="true"]')].map((b) => b.textContent.trim().split(/\s+/)[0])),
    3000,
  );
  await fill(browser, "Create Master Password", "marble violin tundra");
  await fill(browser, "Confirm Master Password", "marble violin tundra");
  await pressButton(browser, "Confirm Master Password");
  const ready = await waitFor(
    () => browser.execute(() => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Save & Secure Workspace")?.disabled === false),
    3000,
  );
  await shot(browser, "advanced-password-alone");
  check(
    "advanced set-up without a reader starts with the password alone, and it can be saved once confirmed",
    JSON.stringify(selected) === '["Advanced","Password"]' && ready && hidden,
    JSON.stringify(selected),
  );
  await pressButton(browser, "Cancel");
  await waitFor(async () => (await shownText(browser)).includes("Markdown File Mirroring"), 3000);

  // Mirroring off, then on: the next save writes the page's Markdown file.
  const mirror = 'button[aria-label="Toggle Markdown file mirroring"]';
  const checked = () => browser.execute((s) => document.querySelector(s)?.getAttribute("aria-checked"), mirror);
  const wasOn = (await checked()) === "true";
  await clickSelector(browser, mirror);
  const off = await waitFor(async () => (await checked()) === "false", 3000);
  await clickSelector(browser, mirror);
  const on = await waitFor(async () => (await checked()) === "true" && (await shownText(browser)).includes("Security Disclaimer"), 3000);
  check("the mirroring switch goes off and on again", wasOn && off && on);

  // Export to the scripted folder.
  await pressButton(browser, "Export to Folder");
  const exported = await waitFor(async () => (await shownText(browser)).match(/Exported (\d+) pages? to/)?.[1] ?? null, 10000);
  await shot(browser, "exported");
  const files = existsSync(exportFolder) ? readdirSync(exportFolder, { recursive: true }).map(String) : [];
  check('an export to the chosen folder shows "Exported <n> pages" and writes them', Number(exported) >= 2 && files.some((f) => f.endsWith("Alpha.md")), `${exported}; ${JSON.stringify(files)}`);

  // The purge: the warning, the exact word, the result.
  await pressButton(browser, "Purge Database");
  const warning = await shownText(browser);
  check("the purge warning names tasks, events and tags", ["tasks", "events", "tags"].every((word) => warning.includes(word)), warning.slice(-700));
  const purgeButton = async () =>
    browser.execute(() => [...document.querySelectorAll("button")].filter((b) => b.textContent.trim() === "Purge Database").at(-1)?.disabled ?? null);
  const refused = [];
  for (const typed of ["Purge-Workspace-Data", "purge-workspace-data "]) {
    await fill(browser, "Confirm data purge here...", typed);
    refused.push(await purgeButton());
  }
  await fill(browser, "Confirm data purge here...", "purge-workspace-data");
  const enabled = (await purgeButton()) === false;
  check("only the exact word enables the purge", refused.every((d) => d === true) && enabled, JSON.stringify(refused));
  await shot(browser, "purge-confirm");
  await browser.execute(() => [...document.querySelectorAll("button")].filter((b) => b.textContent.trim() === "Purge Database").at(-1)?.click());
  const purged = await waitFor(async () => (await shownText(browser)).includes("Database pages and user data purged successfully."), 15000);
  const onlyWelcome = await waitFor(async () => JSON.stringify(await treeRows(browser)) === '["Welcome"]', 10000);
  check("after the purge the tree holds only Welcome", purged && onlyWelcome, JSON.stringify(await treeRows(browser)));

  // Change Workspace with the scripted folder.
  await pressButton(browser, "Editor & Workspace");
  await pressButton(browser, "Change Workspace");
  const shownPath = () => browser.execute(() => document.querySelector("[data-kestry-workspace-path]")?.getAttribute("title") ?? null);
  // the switch opens the other workspace's database and reads its tree: slow on a loaded machine
  const moved = await waitFor(async () => (await shownPath())?.endsWith("/other"), 20000);
  await shot(browser, "changed-workspace");
  check('"Change Workspace" with the scripted folder switches to it', Boolean(moved), String(await shownPath()));

  const status = await closeThroughPage(run, browser);
  check("appClose ends the second session with status 0", status === "0", `status '${status}'`);
}

// The mirrored save: a page edited while mirroring is on writes <page>.md with its text.
async function mirroredSave(browser) {
  await browser.keys("Escape");
  await waitFor(() => clickRow(browser, "Alpha"), 5000);
  await waitFor(() => editorOf(browser, "Alpha"), 8000);
  await sleep(400);
  await clickBelowText(browser, "Alpha");
  await typeKeys(browser, " mirrored words");
  const file = path.join(run.workspaceRoot, "Alpha.md");
  const written = await waitFor(() => existsSync(file) && readFileSync(file, "utf8").includes("mirrored words"), 10000, 200);
  check("with mirroring on, the next save writes Alpha.md with the note's text", written, existsSync(file) ? readFileSync(file, "utf8") : "no file");
}

await runProgramSuite(
  run,
  async (port) => {
    await programSession(run, port, tagSession);
    await programSession(run, port, async function mirroringSession(browser) {
      check("the main screen appears for the mirrored save", await mainScreen(browser));
      await openSettings(browser, "Privacy & Security");
      const mirror = 'button[aria-label="Toggle Markdown file mirroring"]';
      await clickSelector(browser, mirror);
      await clickSelector(browser, mirror);
      await mirroredSave(browser);
      const status = await closeThroughPage(run, browser);
      check("appClose ends the mirroring session with status 0", status === "0", `status '${status}'`);
    });
    await programSession(run, port, storageSession);
  },
  {
    fixture: [
      { cmd: "create_note", args: { relativePath: "Alpha", isFolder: false } },
      { cmd: "save_note", args: { relativePath: "Alpha", content: "Alpha text" } },
    ],
    before: () => {
      // The workspace to change to, made with a data folder of its own so this run's stays as it is.
      mkdirSync(path.dirname(otherWorkspace), { recursive: true });
      const made = invokeHeadless({ ...run, env: { ...run.env, LOCALAPPDATA: path.join(run.work, "other-data") } }, [
        { cmd: "create_workspace_at_path", args: { parentDirectory: path.dirname(otherWorkspace), workspaceName: "other" } },
      ]);
      if (!made.ok) throw new Error(made.output);
    },
  },
);
