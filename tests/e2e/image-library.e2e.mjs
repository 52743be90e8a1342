// End-to-end test of the image library in the real program with the real front end: a
// workspace with one page, prepared through the headless host. The library opens from the
// editor's "Insert Image..."; a text file and a PNG dropped on it store only the PNG; a caption
// and 50 % give a figure with the image's id, kept after a reload; deleting the only image
// disables insertion; an address of a loopback server goes in with the alternative text
// "Image" and the server sees no request (the page's policy allows no outside pictures).
// Prints one line per check and ends with "N passed, N failed".
import { mkdirSync } from "node:fs";
import http from "node:http";
import path from "node:path";
import { choose, entryOf, openMenu, rightClickAt } from "./app_menu.mjs";
import { check, sleep, waitFor } from "./harness.mjs";
import { clickBelowText, editorOf } from "./page_editor.mjs";
import { clickRow, closeThroughPage, mainScreen, programRun, programSession, runProgramSuite, sqliteColumn, storedContent } from "./program.mjs";

const run = programRun("kestry-images-e2e-", "images");
// a 1 x 1 PNG
const PNG = "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";

const libraryOpen = (browser) =>
  browser.execute(() => Boolean([...document.querySelectorAll('[role="dialog"] h2')].find((h) => h.textContent === "Media Library & Image Manager")));
const dialogText = (browser) => browser.execute(() => document.querySelector('[role="dialog"]')?.textContent.replace(/\s+/g, " ") ?? "");
const pressButton = async (browser, text) => {
  const button = await browser.$(`//*[@role='dialog']//button[normalize-space(.)='${text}']`);
  if (!(await button.waitForExist({ timeout: 5000 }).catch(() => false))) return false;
  await button.click();
  return true;
};
const insertEnabled = (browser) =>
  browser.execute(() => {
    const button = [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent.trim() === "Insert Image into Page");
    return button ? !button.disabled : null;
  });
// The image blocks of the shown editor of `title`, as their attributes.
const imagesOf = async (browser, title) => {
  const editor = await editorOf(browser, title);
  const found = [];
  const walk = (node) => {
    if (node.type === "kestryImage") found.push(node.attrs);
    (node.content ?? []).forEach(walk);
  };
  if (editor) walk(JSON.parse(editor.json));
  return found;
};

// "Insert Image..." from a right-click at the end of the text.
async function openLibrary(browser) {
  await clickBelowText(browser, "Gamma");
  const caret = await browser.execute(() => {
    const box = document.getSelection()?.getRangeAt(0).getBoundingClientRect();
    return box ? { x: box.left + 40, y: box.top + box.height / 2 } : null;
  });
  await rightClickAt(browser, caret ?? { x: 0, y: 0 });
  const menu = await openMenu(browser);
  const entry = entryOf(menu, "Insert Image...");
  if (!entry || entry.disabled) {
    console.log(`[e2e] the menu: ${JSON.stringify(menu)} at ${JSON.stringify(caret)}`);
    return false;
  }
  await choose(browser, "Insert Image...");
  return waitFor(() => libraryOpen(browser), 8000);
}

async function screenshot(browser, name) {
  mkdirSync(run.artifacts, { recursive: true });
  await sleep(300);
  await browser.saveScreenshot(path.join(run.artifacts, name));
}

let requests = 0;
let serverPort = 0;

async function librarySession(browser) {
  check("the main screen appears", await mainScreen(browser));
  await waitFor(() => clickRow(browser, "Gamma"), 8000);
  await waitFor(() => editorOf(browser, "Gamma"), 10000);
  check('"Insert Image..." is enabled and opens the library', await openLibrary(browser));

  await browser.execute((png) => {
    const bytes = Uint8Array.from(atob(png), (c) => c.charCodeAt(0));
    const data = new DataTransfer();
    data.items.add(new File(["just text"], "notes.txt", { type: "text/plain" }));
    data.items.add(new File([bytes], "dot.png", { type: "image/png" }));
    document.querySelector('[role="dialog"] > div').dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  }, PNG);
  const listed = await waitFor(async () => (await dialogText(browser)).includes("Selected: dot.png"), 8000);
  check("dropping a text file and a PNG lists only the PNG", listed && (await dialogText(browser)).includes("Library (1)"), await dialogText(browser));
  check("and stores only it", sqliteColumn(run, "SELECT filename FROM images").join(",") === "dot.png", sqliteColumn(run, "SELECT filename FROM images").join(","));

  const caption = await browser.$('input[placeholder="e.g. Figure 1: Architecture Overview"]');
  await caption.setValue("Figure 1: A dot");
  await pressButton(browser, "50% Width");
  await screenshot(browser, "image-library.png");
  await pressButton(browser, "Insert Image into Page");
  const inserted = await waitFor(async () => (await imagesOf(browser, "Gamma"))[0], 5000);
  const id = sqliteColumn(run, "SELECT id FROM images")[0];
  check(
    "the figure has the caption, 50 % and the image's id",
    inserted?.caption === "Figure 1: A dot" && inserted?.width === "50%" && inserted?.imageId === id && !(await libraryOpen(browser)),
    JSON.stringify(inserted),
  );
  const saved = await waitFor(() => (storedContent(run, "Gamma") ?? "").includes(`data-image-id="${id}"`), 15000, 200);
  check("the stored page holds the figure with its id", saved, storedContent(run, "Gamma") ?? "");
  await screenshot(browser, "image-inserted.png");

  await browser.refresh();
  check("the main screen appears after a reload", await mainScreen(browser));
  if (!(await editorOf(browser, "Gamma"))) await waitFor(() => clickRow(browser, "Gamma"), 8000);
  const reloaded = await waitFor(async () => (await imagesOf(browser, "Gamma"))[0], 10000);
  check("after a reload the figure keeps its id and caption", reloaded?.imageId === id && reloaded?.caption === "Figure 1: A dot", JSON.stringify(reloaded));

  check("the library opens again", await openLibrary(browser));
  await waitFor(async () => (await dialogText(browser)).includes("Selected: dot.png"), 5000);
  await pressButton(browser, "Delete from Library");
  const emptied = await waitFor(async () => (await dialogText(browser)).includes("Select an image from the library to view details and insert options."), 5000);
  check("deleting the only image leaves the prompt and disables Insert", emptied && (await insertEnabled(browser)) === false, await dialogText(browser));

  await pressButton(browser, "Insert by URL");
  const url = `http://127.0.0.1:${serverPort}/picture.png`;
  await (await browser.$('input[type="url"]')).setValue(url);
  await pressButton(browser, "Insert Image into Page");
  const byUrl = await waitFor(async () => (await imagesOf(browser, "Gamma")).find((a) => a.src === url), 5000);
  check('an address goes in with the alternative text "Image" and no id', byUrl?.alt === "Image" && byUrl?.imageId === null, JSON.stringify(byUrl));
  await sleep(1000);
  check("the loopback server saw no request", requests === 0, `${requests} requests`);

  const status = await closeThroughPage(run, browser);
  check("appClose ends the program with status 0", status === "0", `status '${status}'`);
}

const server = http.createServer((request, response) => {
  requests += 1;
  response.writeHead(404).end();
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
serverPort = server.address().port;

await runProgramSuite(run, (port) => programSession(run, port, librarySession), {
  before: () => {
    if (!process.env.KESTRY_X_POINTER) throw new Error("KESTRY_X_POINTER is not set (run.sh builds the tool)");
  },
  fixture: [
    { cmd: "create_note", args: { relativePath: "Gamma", isFolder: false } },
    { cmd: "save_note", args: { relativePath: "Gamma", content: "Pictures below" } },
  ],
});
