// End-to-end test of spell checking in the real program with the real front end and its
// packed en-US dictionary: a workspace with two pages, prepared through the headless host.
// A typed misspelling is underlined once typing pauses; its menu shows the suggestions first
// and one of them replaces the word in the stored page; "Add to Dictionary" clears the word in
// both panes of a split and keeps it in the configuration across a restart; a .dic file
// dropped on the settings' import area clears its words; switching the checker off clears
// every mark. Prints one line per check and ends with "N passed, N failed".
import { mkdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { choose, openMenu, rightClickAt } from "./app_menu.mjs";
import { check, sleep, waitFor } from "./harness.mjs";
import { clickBelowText, editorOf, pageEditors, typeKeys } from "./page_editor.mjs";
import { clickRow, closeThroughPage, mainScreen, programRun, programSession, runProgramSuite, storedContent, titled } from "./program.mjs";

const run = programRun("kestry-spelling-e2e-", "spelling");
const configFile = path.join(run.env.LOCALAPPDATA, "kestry", "kestry-config.json");
const customWords = () => JSON.parse(readFileSync(configFile, "utf8")).customDictionary ?? [];

// The marked words of each shown editor, in document order.
const marks = (browser) =>
  browser.execute(() =>
    [...document.querySelectorAll('[data-kestry-context="page-editor"] .ProseMirror')].map((editor) =>
      [...editor.querySelectorAll("[data-kestry-spell-error]")].map((mark) => mark.getAttribute("data-kestry-spell-error")),
    ),
  );
const allMarks = async (browser) => (await marks(browser)).flat();

// The middle of the last mark of `word`.
const markSpot = (browser, word) =>
  browser.execute((word) => {
    const found = [...document.querySelectorAll(`[data-kestry-spell-error="${word}"]`)].at(-1);
    const box = found?.getBoundingClientRect();
    return box ? { x: box.left + box.width / 2, y: box.top + box.height / 2 } : null;
  }, word);

async function screenshot(browser, name) {
  mkdirSync(run.artifacts, { recursive: true });
  await sleep(300);
  await browser.saveScreenshot(path.join(run.artifacts, name));
}

async function openSpellSettings(browser) {
  await (await browser.$(titled("Settings"))).click();
  const tab = await browser.$("//button[normalize-space(.)='Editor & Workspace']");
  if (!(await tab.waitForExist({ timeout: 8000 }).catch(() => false))) return false;
  await tab.click();
  return waitFor(() => browser.execute(() => Boolean(document.querySelector('section[aria-label="Spell Check Settings"]'))), 5000);
}
const closeSettings = (browser) => browser.keys("Escape");

async function firstSession(browser) {
  check("the main screen appears", await mainScreen(browser));
  await waitFor(() => clickRow(browser, "Alpha"), 8000);
  await waitFor(() => editorOf(browser, "Alpha"), 10000);
  check("a click below the text puts the cursor in the editor", await clickBelowText(browser, "Alpha"));
  await typeKeys(browser, "teh quick");
  const marked = await waitFor(async () => ((await allMarks(browser)).includes("teh") ? await allMarks(browser) : null), 15000);
  check('"teh" is underlined once typing pauses, and "quick" is not', JSON.stringify(marked) === '["teh"]', JSON.stringify(marked));

  await rightClickAt(browser, (await markSpot(browser, "teh")) ?? { x: 0, y: 0 });
  const menu = await openMenu(browser);
  const labels = menu?.entries.map((e) => e.label) ?? [];
  await screenshot(browser, "spelling-menu.png");
  check(
    "the menu of a misspelt word opens with its suggestions, then Add to Dictionary, then the editor's entries",
    labels.indexOf("the") >= 0 && labels.indexOf("the") < labels.indexOf("Add to Dictionary") && labels.indexOf("Add to Dictionary") < labels.indexOf("Undo"),
    JSON.stringify(labels),
  );
  check('choosing "the" closes the menu', await choose(browser, "the"));
  const stored = await waitFor(async () => {
    const editor = await editorOf(browser, "Alpha");
    return editor?.saveState === "saved" && storedContent(run, "Alpha") === editor.text ? editor.text : null;
  }, 15000, 200);
  check('the page stores "the quick"', stored?.trim() === "the quick", JSON.stringify(stored));

  // The same unknown word in two panes: adding it from one clears both.
  await clickBelowText(browser, "Alpha");
  await typeKeys(browser, " zorblat");
  await (await browser.$('button[aria-label="Split Vertically"]')).click();
  await waitFor(() => browser.execute(() => document.querySelectorAll("[data-container-id]").length === 2), 5000);
  await waitFor(() => clickRow(browser, "Beta"), 8000);
  const both = await waitFor(async () => {
    const shown = await marks(browser);
    return shown.length === 2 && shown.every((words) => words.includes("zorblat")) ? shown : null;
  }, 15000);
  check('"zorblat" is underlined in both panes of the split', Boolean(both), JSON.stringify(await marks(browser)));
  await rightClickAt(browser, (await markSpot(browser, "zorblat")) ?? { x: 0, y: 0 });
  await openMenu(browser);
  check("Add to Dictionary closes the menu", await choose(browser, "Add to Dictionary"));
  const cleared = await waitFor(async () => !(await allMarks(browser)).includes("zorblat"), 3000);
  check('"zorblat" is no longer underlined in either pane', cleared, JSON.stringify(await marks(browser)));
  check("the word is in the configuration's custom words", customWords().includes("zorblat"), JSON.stringify(customWords()));

  // A Hunspell file dropped on the import area, stored: its words are no longer marked.
  check("Beta's unknown words are underlined", (await allMarks(browser)).includes("quuxium"), JSON.stringify(await marks(browser)));
  check("the spell-check settings open", await openSpellSettings(browser));
  await browser.execute(() => {
    const zone = document.querySelector('button[aria-label="Drop a .dic or word list file here, or click to upload"]');
    const data = new DataTransfer();
    data.items.add(new File(["2\nquuxium/S\n# lab words\nflibbertine\n"], "lab_terms.dic"));
    zone.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  });
  const staged = await waitFor(() => browser.execute(() => document.body.textContent.includes("File: lab_terms.dic") && document.body.textContent.includes("2 words found")), 5000);
  check("the dropped .dic file is staged with its two words", staged);
  await browser.execute(() => document.querySelector('[aria-label="Staged dictionary"]')?.scrollIntoView({ block: "center" }));
  await screenshot(browser, "spelling-settings.png");
  await (await browser.$("//button[normalize-space(.)='Store in Database (2 words)']")).click();
  const imported = await waitFor(() => browser.execute(() => document.body.textContent.includes('Successfully imported "Lab terms" with 2 words into the database.')), 8000);
  check("the dictionary is stored under its proposed name", imported);
  await closeSettings(browser);
  const importedCleared = await waitFor(async () => !(await allMarks(browser)).includes("quuxium"), 3000);
  check("the imported words are no longer underlined", importedCleared, JSON.stringify(await marks(browser)));

  const status = await closeThroughPage(run, browser);
  check("appClose ends the first session with status 0", status === "0", `status '${status}'`);
}

async function secondSession(browser) {
  check("the main screen appears after a restart", await mainScreen(browser));
  const shown = await waitFor(async () => {
    const words = await marks(browser);
    return words.length === 2 && words.flat().includes("blorfing") ? words : null;
  }, 20000);
  check('after a restart "zorblat" stays accepted while other unknown words are marked', Boolean(shown) && !shown.flat().includes("zorblat"), JSON.stringify(shown ?? (await marks(browser))));
  check("the custom word is still in the configuration", customWords().includes("zorblat"), JSON.stringify(customWords()));

  check("the spell-check settings open again", await openSpellSettings(browser));
  await (await browser.$('button[aria-label="Toggle spell checker"]')).click();
  await closeSettings(browser);
  const none = await waitFor(async () => (await allMarks(browser)).length === 0, 3000);
  check("switching the checker off clears every mark", none, JSON.stringify(await marks(browser)));
  check("and the configuration says it is off", JSON.parse(readFileSync(configFile, "utf8")).spellCheckEnabled === false);
  const status = await closeThroughPage(run, browser);
  check("appClose ends the second session with status 0", status === "0", `status '${status}'`);
}

await runProgramSuite(
  run,
  async (port) => {
    await programSession(run, port, firstSession);
    await programSession(run, port, secondSession);
  },
  {
    before: () => {
      if (!process.env.KESTRY_X_POINTER) throw new Error("KESTRY_X_POINTER is not set (run.sh builds the tool)");
    },
    fixture: [
      { cmd: "create_note", args: { relativePath: "Alpha", isFolder: false } },
      { cmd: "create_note", args: { relativePath: "Beta", isFolder: false } },
      { cmd: "save_note", args: { relativePath: "Beta", content: "zorblat and quuxium and blorfing here" } },
    ],
  },
);
