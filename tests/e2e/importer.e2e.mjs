// End-to-end test of the import wizard and the print and export dialog in the real program,
// the pickers and the save dialog answered by the automation fake. A missing source fails its
// inspection and the wizard stays on step 2 with the native text; the Markdown fixture is
// inspected, imported into "Imported Notes" and its picture page opens with the picture; a Notion
// download and a Joplin JEX made at test time import with the counts their inspection showed, the
// Notion page with its picture; the
// formula page exports to a PDF with its headings, typeset formulas and no script, a cancelled
// save shows "Export cancelled", and "Native Print" reaches the web view's print; a 5,000-note
// folder, held by the importer's automation pause after its second chunk, is aborted midway and
// keeps whole transactions. Prints one line per check and ends with "N passed, N failed".
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { check, sleep, waitFor } from "./harness.mjs";
import { FORMULA_PAGE, PICTURE_PAGE, PIXEL, writeMarkdownFixture } from "./import_fixture.mjs";
import { clickRow, closeThroughPage, mainScreen, programRun, programSession, runProgramSuite, sqliteColumn, titled } from "./program.mjs";

const run = programRun("kestry-importer-e2e-", "notes");
const missingSource = path.join(run.work, "no-such-folder");
const markdownFolder = path.join(run.work, "markdown-notes");
const bulkFolder = path.join(run.work, "bulk");
const BULK_NOTES = 5000;
let markdownCounts = { documents: 0, attachments: 0 };
const exportFile = path.join(run.work, "exported", "formulas.pdf");
run.env.KESTRY_E2E_FOLDER_ANSWERS = [missingSource, markdownFolder, bulkFolder].join("\n");
// An import that has written 200 notes waits there until it is cancelled, however fast it runs.
run.env.KESTRY_E2E_IMPORT_PAUSE = "200";
const notionArchive = path.join(run.work, "notion-export.zip");
const joplinArchive = path.join(run.work, "joplin-export.jex");
// The archives are picked first; then the first export is saved, and the second finds nothing
// scripted and is cancelled.
run.env.KESTRY_E2E_FILE_ANSWERS = [notionArchive, joplinArchive, exportFile].join("\n");

async function shot(browser, name) {
  await sleep(300);
  mkdirSync(run.artifacts, { recursive: true });
  await browser.saveScreenshot(path.join(run.artifacts, `importer-${name}.png`));
}

// ---- The wizard, by its texts ----

const IMPORTER = '[role="dialog"][aria-label="Cross-Platform Data Migration"]';
const importerText = (browser) =>
  browser.execute((selector) => document.querySelector(selector)?.textContent.replace(/\s+/g, " ") ?? "", IMPORTER);
const importerShows = (browser, text, timeoutMs = 8000) => waitFor(async () => (await importerText(browser)).includes(text), timeoutMs);
const importerStep = (browser) =>
  browser.execute((selector) => Number(document.querySelector(`${selector} [data-importer-step]`)?.getAttribute("data-importer-step") ?? 0), IMPORTER);
const tile = (browser, label) =>
  browser.execute((label) => Number(document.querySelector(`[data-import-tile="${label}"] p`)?.textContent ?? NaN), label);

async function press(browser, text, scope = "") {
  const button = await browser.$(`${scope}//button[normalize-space(.)='${text}']`);
  if (!(await button.waitForEnabled({ timeout: 8000 }).catch(() => false))) return false;
  await button.click();
  return true;
}
const enabled = async (browser, text) => (await browser.$(`//button[normalize-space(.)='${text}']`)).isEnabled();

async function openImporter(browser) {
  await (await browser.$(titled("Settings"))).click();
  return (await press(browser, "Editor & Workspace")) && (await press(browser, "Import Notes")) && (await importerShows(browser, "Step 1 of 5"));
}

// A platform card holds its name and its badge.
async function choosePlatform(browser, platform) {
  const card = await browser.$(`//button[span[normalize-space(.)='${platform}']]`);
  if (!(await card.waitForExist({ timeout: 5000 }).catch(() => false))) return false;
  await card.click();
  return true;
}

async function chooseSource(browser, platform) {
  return (await choosePlatform(browser, platform)) && (await press(browser, "Next: Select Source")) && (await press(browser, "Browse Files / Folders..."));
}

const treeRows = (browser) => browser.execute(() => [...document.querySelectorAll("[data-tree-path]")].map((row) => row.getAttribute("data-tree-path")));

// The open page's pictures have all loaded and have a size.
const pictureDrawn = (browser) =>
  waitFor(
    () =>
      browser.execute(() => {
        const pictures = [...document.querySelectorAll('[data-kestry-context="page-editor"] .ProseMirror img')];
        return pictures.length > 0 && pictures.every((img) => img.complete && img.naturalWidth > 0);
      }),
    10000,
  );

async function placeInSubfolder(browser, name) {
  await (await browser.$("//label[.//*[normalize-space(.)='Place in a dedicated subfolder']]")).click();
  await (await browser.$('input[placeholder="Folder name (e.g. Imported Notes)"]')).setValue(name);
}

// ---- The cases ----

async function markdownImport(browser) {
  check("the main screen appears", await mainScreen(browser));
  check('"Import Notes" in the settings opens the wizard on step 1', await openImporter(browser));
  await choosePlatform(browser, "Obsidian");
  await shot(browser, "1-platform");

  check("the Markdown source is picked", await chooseSource(browser, "Plain Markdown / Text"));
  check("the picker's path is shown as the source", await importerShows(browser, missingSource));
  await press(browser, "Inspect & Verify");
  const failed = await waitFor(() => browser.execute(() => document.querySelector('[role="alert"]')?.textContent.trim() ?? ""), 8000);
  check("a failed inspection stays on step 2 with the native text", Boolean(failed) && (await importerStep(browser)) === 2, failed);
  await shot(browser, "2-failed");

  await press(browser, "Change Selection");
  check("Change Selection takes the next picked folder", await importerShows(browser, markdownFolder));
  await press(browser, "Inspect & Verify");
  const reviewed = await importerShows(browser, "Import Destination");
  const counts = { documents: await tile(browser, "Documents"), folders: await tile(browser, "Folders"), media: await tile(browser, "Media Files") };
  check('"Inspect & Verify" shows what was found', reviewed && counts.documents === markdownCounts.documents && counts.media === markdownCounts.attachments && counts.folders > 0, JSON.stringify(counts));

  await (await browser.$("//label[.//*[normalize-space(.)='Place in a dedicated subfolder']]")).click();
  const field = await browser.$('input[placeholder="Folder name (e.g. Imported Notes)"]');
  const preset = await field.getValue();
  await field.setValue("../outside");
  const refused = (await importerShows(browser, 'cannot contain "..".', 3000)) && !(await enabled(browser, "Start Migration"));
  check('the subfolder field refuses ".." and holds the start back', refused);
  await field.setValue(preset);
  check('the subfolder is "Imported Notes" by default', preset === "Imported Notes", preset);
  await shot(browser, "3-review");

  await press(browser, "Start Migration");
  const finished = await importerShows(browser, "Migration Completed Successfully!", 30000);
  const imported = { notes: await tile(browser, "Total Notes Imported"), attachments: await tile(browser, "Attachments Preserved") };
  check("the import completes and its result tiles show", finished && imported.notes === markdownCounts.documents && imported.attachments === markdownCounts.attachments, JSON.stringify(imported));
  await shot(browser, "5-result");

  await press(browser, "Open Imported Workspace");
  // Opened from the settings, the wizard hands back to them.
  const settingsBack = await waitFor(() => browser.execute(() => Boolean(document.querySelector('[role="dialog"][aria-label="Kestry Settings"]'))), 5000);
  await browser.keys("Escape");
  check("the settings come back after the wizard", settingsBack);
  const rows = await waitFor(async () => {
    const found = await treeRows(browser);
    return found.includes("Imported Notes") ? found : null;
  }, 8000);
  check('"Open Imported Workspace" closes the wizard and the tree holds "Imported Notes"', Boolean(rows) && !(await importerText(browser)), JSON.stringify(await treeRows(browser)));

  const picturePage = `Imported Notes/travel/${PICTURE_PAGE}`;
  await waitFor(() => clickRow(browser, "Imported Notes"), 3000);
  await waitFor(() => clickRow(browser, "Imported Notes/travel"), 3000);
  const opened = await waitFor(() => clickRow(browser, picturePage), 5000);
  const drawn = await pictureDrawn(browser);
  await shot(browser, "page-with-picture");
  check("an imported page opens with its picture", opened && drawn, JSON.stringify(await treeRows(browser)));
}

// A Notion download (its pages inside an inner "Part-1" archive, ids after the names, each page's
// picture in its own folder) and a Joplin JEX made as Joplin makes it (`tar -cf x.jex -C dir .`,
// every member "./…").
function writeArchives() {
  const notion = path.join(run.work, "notion-export");
  const id = "0123456789abcdef0123456789abcdef";
  mkdirSync(path.join(notion, `Trip ${id}`), { recursive: true });
  writeFileSync(path.join(notion, `Trip ${id}.md`), `# Trip\n\nThe view:\n\n![view](Trip%20${id}/image.png)\n`);
  writeFileSync(path.join(notion, `Trip ${id}`, "image.png"), Buffer.from(PIXEL, "base64"));
  writeFileSync(path.join(notion, `Plans ${id.replace(/0/g, "1")}.md`), "# Plans\n\nNothing yet.\n");
  const zip = (archive, folder) =>
    execFileSync("python3", ["-c", ZIP_FOLDER, archive, folder], { stdio: "inherit" });
  const inner = path.join(run.work, "Export-5d1c-Part-1.zip");
  zip(inner, notion);
  const outer = path.join(run.work, "notion-outer");
  mkdirSync(outer, { recursive: true });
  writeFileSync(path.join(outer, path.basename(inner)), readFileSync(inner));
  zip(notionArchive, outer);

  const joplin = path.join(run.work, "joplin-export");
  mkdirSync(path.join(joplin, "resources"), { recursive: true });
  writeFileSync(path.join(joplin, "0b1.md"), "Shopping\n\nmilk and bread\n\nid: 0b1\ntype_: 1");
  writeFileSync(path.join(joplin, "0c2.md"), "Errands\n\npost office\n\nid: 0c2\ntype_: 1");
  writeFileSync(path.join(joplin, "f00.md"), "Home\n\nid: f00\ntype_: 2");
  execFileSync("tar", ["-cf", joplinArchive, "-C", joplin, "."]);
}

// Python's zipfile, as the test machine has no zip command: every file under the folder, by its
// path inside it.
const ZIP_FOLDER = `
import os, sys, zipfile
archive, folder = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(archive, "w") as z:
    for root, _, files in os.walk(folder):
        for name in files:
            full = os.path.join(root, name)
            z.write(full, os.path.relpath(full, folder))
`;

// Inspect, import into its own subfolder and open: the wizard's counts are what the import wrote.
async function archiveImport(browser, platform, subfolder, expected) {
  check(`the wizard opens for ${platform}`, await openImporter(browser));
  check(`the ${platform} archive is picked`, await chooseSource(browser, platform));
  await press(browser, "Inspect & Verify");
  const reviewed = await importerShows(browser, "Import Destination", 15000);
  const found = { documents: await tile(browser, "Documents"), media: await tile(browser, "Media Files") };
  check(`"Inspect & Verify" counts the ${platform} archive`, reviewed && found.documents === expected.documents && found.media === expected.media, JSON.stringify(found));
  await placeInSubfolder(browser, subfolder);
  await press(browser, "Start Migration");
  const finished = await importerShows(browser, "Migration Completed Successfully!", 30000);
  const imported = { notes: await tile(browser, "Total Notes Imported"), attachments: await tile(browser, "Attachments Preserved") };
  check(`the ${platform} import writes what was counted`, finished && imported.notes === found.documents && imported.attachments === found.media, JSON.stringify(imported));
  await press(browser, "Open Imported Workspace");
  if (await waitFor(() => browser.execute(() => Boolean(document.querySelector('[role="dialog"][aria-label="Kestry Settings"]'))), 5000)) await browser.keys("Escape");
  const pages = sqliteColumn(run, `SELECT id FROM pages WHERE id LIKE '${subfolder}/%' ORDER BY id`);
  check(`the ${platform} pages are in "${subfolder}", named without ids or "./"`, JSON.stringify(pages) === JSON.stringify(expected.pages), JSON.stringify(pages));
  return pages;
}

async function archiveImports(browser) {
  await archiveImport(browser, "Notion", "From Notion", { documents: 2, media: 1, pages: ["From Notion/Plans", "From Notion/Trip"] });
  await waitFor(() => clickRow(browser, "From Notion"), 5000);
  const opened = await waitFor(() => clickRow(browser, "From Notion/Trip"), 5000);
  const drawn = await pictureDrawn(browser);
  check("the imported Notion page opens with its picture", opened && drawn);
  await archiveImport(browser, "Bear / Joplin", "From Joplin", { documents: 3, media: 0, pages: ["From Joplin/0b1", "From Joplin/0c2", "From Joplin/f00"] });
}

async function printAndExport(browser) {
  await waitFor(() => clickRow(browser, `Imported Notes/${FORMULA_PAGE}`), 5000);
  await waitFor(() => browser.execute(() => Boolean(document.querySelector('[data-kestry-context="page-editor"] .ProseMirror h1'))), 8000);
  await browser.keys(["Control", "p"]);
  const dialog = '[data-kestry-region="print-export"]';
  const shown = await waitFor(() => browser.execute((d) => document.querySelector(d)?.textContent.includes("Export / Print Document"), dialog), 8000);
  const named = await browser.execute((d, name) => document.querySelector(d)?.textContent.includes(name), dialog, FORMULA_PAGE);
  check("Ctrl+P opens the print and export dialog for the page", shown && named);
  await shot(browser, "print");

  await press(browser, "Native Print");
  const printed = await waitFor(() => run.read(".stdout").includes("[Kestry Print] kestry://localhost/"), 8000);
  check('"Native Print" reaches the web view\'s print, which under automation is only written down', printed);

  await press(browser, "Export PDF");
  const exported = await waitFor(() => browser.execute(() => document.querySelector("[data-print-exported]")?.textContent.trim() ?? ""), 15000);
  check('"Export PDF" shows where the file went', exported.includes(`Exported to ${exportFile}`), exported);
  const pdf = existsSync(exportFile) ? readFileSync(exportFile) : Buffer.alloc(0);
  check("the exported file is a PDF", pdf.subarray(0, 5).toString("latin1") === "%PDF-", `${pdf.length} bytes`);
  const text = pdf.length ? execFileSync("pdftotext", ["-layout", exportFile, "-"], { encoding: "utf8" }) : "";
  check(
    "it has the rendered headings, typeset formulas, the prices as written and no script",
    /^\s*Formulas/m.test(text) && text.includes("Area") && !text.includes("# ") && !text.includes("$x^2$") && !text.includes("$$") && text.includes("$5 or $10") && !(await browser.getTitle()).includes("ran"),
    text.slice(0, 600),
  );

  await press(browser, "Export PDF");
  const cancelled = await waitFor(() => browser.execute((d) => document.querySelector(`${d} [role="alert"]`)?.textContent.trim() ?? "", dialog), 8000);
  check('a cancelled save dialog shows "Export cancelled"', cancelled === "Export cancelled", cancelled);
  await browser.keys("Escape");
  check("Escape closes the dialog", await waitFor(() => browser.execute((d) => !document.querySelector(d), dialog), 3000));
}

async function abortedImport(browser) {
  check("the wizard opens again", await openImporter(browser));
  await chooseSource(browser, "Plain Markdown / Text");
  await importerShows(browser, bulkFolder);
  await press(browser, "Inspect & Verify");
  await importerShows(browser, "Import Destination", 30000);
  const total = await tile(browser, "Documents");
  check(`the large folder holds ${BULK_NOTES} notes`, total === BULK_NOTES, String(total));
  await placeInSubfolder(browser, "Bulk");
  await press(browser, "Start Migration");
  const held = await importerShows(browser, `Item 200 of ${BULK_NOTES}`, 30000);
  check("the running import reports its progress", held && (await importerStep(browser)) === 4, await importerText(browser));

  // While it runs: the close button asks, declining keeps it, Escape does nothing.
  await (await browser.$('button[aria-label="Close migration dialog"]')).click();
  const asked = await waitFor(() => browser.execute(() => document.body.innerText.includes("An import is currently running. Are you sure you want to cancel and exit?")), 5000);
  await shot(browser, "4-confirm");
  await press(browser, "Continue Import");
  const declined = await waitFor(() => browser.execute(() => !document.body.innerText.includes("An import is currently running.")), 5000);
  check("the close button asks first, and declining keeps the import", asked && declined && (await importerStep(browser)) === 4);
  await browser.keys("Escape");
  await sleep(300);
  check("Escape during step 4 does nothing", (await importerStep(browser)) === 4 && (await importerText(browser)).includes("Abort Import"));

  // "Cancelling safely..." lasts only until the import answers: an observer sees it however briefly.
  await browser.execute(() => {
    window.__kestrySawCancelling = false;
    new MutationObserver((_, observer) => {
      if (!document.body.textContent.includes("Cancelling safely...")) return;
      window.__kestrySawCancelling = true;
      observer.disconnect();
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  await press(browser, "Abort Import");
  const stopped = await importerShows(browser, "Migration Incomplete", 30000);
  const cancelling = await browser.execute(() => window.__kestrySawCancelling);
  const reason = await browser.execute(() => document.querySelector("[data-import-error]")?.textContent.trim() ?? "");
  await shot(browser, "5-aborted");
  check('"Abort Import" shows "Cancelling safely..." and ends on step 5 with the native text', cancelling && stopped && reason.includes("cancelled by user"), reason);
  const kept = Number(sqliteColumn(run, "SELECT count(*) FROM pages WHERE id LIKE 'Bulk/%'")[0]);
  check("the pages kept are whole transactions of 100", kept > 0 && kept % 100 === 0 && kept < total, `${kept} of ${total}`);
  await press(browser, "Close");
  if (await waitFor(() => browser.execute(() => Boolean(document.querySelector('[role="dialog"][aria-label="Kestry Settings"]'))), 5000)) await browser.keys("Escape");
}

async function endSession(browser) {
  const status = await closeThroughPage(run, browser);
  check("appClose ends the session with status 0", status === "0", `status '${status}'`);
}

await runProgramSuite(
  run,
  async (port) => {
    await programSession(run, port, async function importerSession(browser) {
      await markdownImport(browser);
      await archiveImports(browser);
      await printAndExport(browser);
      await abortedImport(browser);
      await endSession(browser);
    });
  },
  {
    fixture: [],
    before: () => {
      markdownCounts = writeMarkdownFixture(markdownFolder);
      writeArchives();
      mkdirSync(path.dirname(exportFile), { recursive: true });
      mkdirSync(bulkFolder, { recursive: true });
      for (let i = 1; i <= BULK_NOTES; i += 1) writeFileSync(path.join(bulkFolder, `note-${i}.md`), `# Note ${i}\n\nLine ${i} of the bulk folder.\n`);
    },
  },
);
