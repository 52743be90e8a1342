// End-to-end test of what a new user meets first in the tree, its menus, the panes and the
// editor's status strip, in the real program with the real front end, found by the texts the
// user sees: a page named by typing right after "Create Page"; Escape closing the menu of a
// row inside a folder; "Show Hidden Files" opening no menu; no menu keeping a tick; the row
// menu wide enough for "Open in new tab"; the view buttons keeping their boxes; deleting the
// open page showing Home; a pasted table counted by its words; the status strip on one line in
// a narrow pane; the cover picker's text readable in both themes. Then a Markdown file put in
// the workspace folder between two starts is in the tree of the next one. Prints one line per
// check and ends with "N passed, N failed".
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { check, sleep, waitFor } from "./harness.mjs";
import { ENTER, clickBelowText, editorOf, typeKeys } from "./page_editor.mjs";
import {
  clickRow,
  closeThroughPage,
  mainScreen,
  programRun,
  programSession,
  runProgramSuite,
  showTheme,
  titled,
} from "./program.mjs";

const run = programRun("kestry-first-use-e2e-", "notes");
// A screenshot once the last change is drawn (dialogs fade out, menus are placed).
async function shot(browser, name) {
  await sleep(400);
  await browser.saveScreenshot(path.join(run.artifacts, `first-use-${name}.png`));
}

// A table of 22 words, as a user pastes it from another program.
const TABLE = [
  "| Name | Owner | Status |",
  "| --- | --- | --- |",
  "| Alpha launch | Maria Lopez | in progress |",
  "| Beta review | John Smith | waiting on legal |",
  "| Gamma release | Team Blue | done today |",
].join("\n");

// ---- What the page shows ----

const rowNames = (browser) =>
  browser.execute(() => [...document.querySelectorAll("[data-tree-path]")].map((row) => row.textContent.trim()));

// The open menus: the texts of their entries, and whether any entry is drawn as chosen.
const openMenus = (browser) =>
  browser.execute(() =>
    [...document.querySelectorAll('[role="menu"]')].map((menu) => ({
      entries: [...menu.querySelectorAll('[role^="menuitem"]')].map((item) => item.textContent.trim()),
      ticked: menu.querySelectorAll('[role="menuitemcheckbox"], [aria-checked="true"]').length,
    })),
  );

async function rowMenu(browser, rowPath) {
  if (!(await waitFor(() => clickRow(browser, rowPath, { type: "contextmenu", button: 2 }), 5000))) return null;
  return waitFor(async () => (await openMenus(browser))[0] ?? null, 5000);
}

async function choose(browser, entry) {
  const item = await browser.$(`//*[starts-with(@role,'menuitem') and normalize-space(.)='${entry}']`);
  if (!(await item.waitForExist({ timeout: 5000 }).catch(() => false))) return false;
  await item.click();
  return true;
}

async function pressButton(browser, text) {
  const button = await browser.$(`//button[normalize-space(.)='${text}']`);
  if (!(await button.waitForExist({ timeout: 5000 }).catch(() => false))) return false;
  await button.click();
  return true;
}

// A view button by its title (which the tooltip layer moves aside while it is hovered).
const viewButton = (view) => `[title="${view} (Drag to move or split)"], [data-kestry-title="${view} (Drag to move or split)"]`;

// "Create Page", then the new page's title field with the caret in it, as the user sees it.
async function newPage(browser) {
  await (await browser.$(titled("Create Page"))).click();
  return waitFor(
    () => browser.execute(() => document.activeElement?.matches('input[aria-label="Page title"]') && document.activeElement.value === "Untitled"),
    8000,
    20,
  );
}

// The three view buttons' boxes.
const viewBoxes = (browser) =>
  browser.execute(
    (selectors) =>
      selectors.map((selector) => {
        const box = document.querySelector(selector)?.getBoundingClientRect();
        return box ? [Math.round(box.left), Math.round(box.width), Math.round(box.height)] : null;
      }),
    ["Home", "Tracker", "Calendar"].map(viewButton),
  );

// The label of the view the focused pane shows, or null while it shows a page.
const activeView = (browser) =>
  browser.execute(
    (selectors) =>
      selectors.map((s) => document.querySelector(s)).find((b) => b?.getAttribute("data-active") === "true")?.textContent.trim() ?? null,
    ["Home", "Tracker", "Calendar"].map(viewButton),
  );

// The status strip of the only editor: its texts, and the distinct tops of their lines.
const statusStrip = (browser) =>
  browser.execute(() => {
    const strip = document.querySelector('[data-kestry-context="page-editor"] .kestry-status-strip');
    if (!strip) return null;
    const tops = new Set();
    const walker = document.createTreeWalker(strip, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent.trim()) continue;
      const range = document.createRange();
      range.selectNodeContents(node);
      for (const rect of range.getClientRects()) if (rect.width > 0) tops.add(Math.round(rect.top + rect.height / 2));
    }
    return {
      text: strip.textContent.replace(/\s+/g, " ").trim(),
      lines: [...tops].sort((a, b) => a - b).filter((top, i, all) => i === 0 || top - all[i - 1] > 4).length,
      pane: Math.round(strip.closest("[data-container-id]").getBoundingClientRect().width),
    };
  });

// The lowest contrast (WCAG) of the enabled texts in the open dialog against its panel, each
// text's colour taken through the opacity of its element and the elements up to the panel.
function dialogContrast() {
  const panel = document.querySelector('[role="dialog"]');
  const style = (el) => getComputedStyle(el);
  // any computed colour (rgb, lab, oklch, ...) as sRGB [r, g, b, a], through a canvas
  const pixel = document.createElement("canvas").getContext("2d", { willReadFrequently: true });
  const rgba = (text) => {
    pixel.clearRect(0, 0, 1, 1);
    pixel.fillStyle = text;
    pixel.fillRect(0, 0, 1, 1);
    const [r, g, b, a] = pixel.getImageData(0, 0, 1, 1).data;
    return [r, g, b, a / 255];
  };
  const over = ([r, g, b, a], [R, G, B]) => [r * a + R * (1 - a), g * a + G * (1 - a), b * a + B * (1 - a), 1];
  const luminance = ([r, g, b]) =>
    [r, g, b]
      .map((c) => c / 255)
      .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4))
      .reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
  const behind = (el) => {
    const layers = [];
    for (let at = el; at; at = at.parentElement) {
      const bg = rgba(style(at).backgroundColor);
      if (bg[3] > 0) layers.push(bg);
      if (bg[3] >= 1) break;
    }
    return layers.reduceRight((below, layer) => over(layer, below), [255, 255, 255, 1]);
  };
  const texts = [];
  const walker = document.createTreeWalker(panel, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const el = node.parentElement;
    if (!node.textContent.trim() || el.closest("button:disabled, [aria-disabled='true']")) continue;
    let opacity = 1;
    for (let at = el; at && at !== panel.parentElement; at = at.parentElement) opacity *= Number(style(at).opacity);
    const [r, g, b, a] = rgba(style(el).color);
    const back = behind(el);
    const [fore, ground] = [luminance(over([r, g, b, a * opacity], back)), luminance(back)];
    texts.push({ text: node.textContent.trim(), ratio: Math.round(((Math.max(fore, ground) + 0.05) / (Math.min(fore, ground) + 0.05)) * 100) / 100 });
  }
  return texts.sort((x, y) => x.ratio - y.ratio);
}

// Pastes text into the focused editor as the clipboard hands it over.
const pasteText = (browser, text) =>
  browser.execute((text) => {
    const target = document.activeElement?.closest(".ProseMirror");
    if (!target) return false;
    const data = new DataTransfer();
    data.setData("text/plain", text);
    target.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
    return true;
  }, text);

// ---- The sessions ----

async function firstSession(browser) {
  check("the main screen appears", await mainScreen(browser));
  mkdirSync(run.artifacts, { recursive: true });

  // Typing right after "Create Page" names the page.
  await newPage(browser);
  await typeKeys(browser, `Project Plan${ENTER}`);
  const named = await waitFor(async () => (await rowNames(browser)).includes("Project Plan"), 8000);
  const title = await browser.execute(() => document.querySelector('input[aria-label="Page title"]')?.value ?? null);
  check('"Project Plan" typed after "Create Page" names the page', named && title === "Project Plan", `${JSON.stringify(await rowNames(browser))}, title ${JSON.stringify(title)}`);

  // Escape closes the menu of a row inside a folder.
  await waitFor(() => clickRow(browser, "Folder"), 5000);
  await waitFor(async () => (await rowNames(browser)).includes("Inner"), 5000);
  const nested = await rowMenu(browser, "Folder/Inner");
  await shot(browser, "nested-menu");
  await browser.keys("Escape");
  const closed = await waitFor(async () => (await openMenus(browser)).length === 0, 3000);
  check("Escape closes the menu of a row inside a folder", Boolean(nested?.entries.includes("Rename")) && closed, JSON.stringify(await openMenus(browser)));

  // The row menu is wide enough for its entries.
  const menu = await rowMenu(browser, "Alpha");
  await shot(browser, "row-menu");
  const cut = await browser.execute(() =>
    [...document.querySelectorAll('[role="menu"] [role^="menuitem"] span')]
      .filter((span) => span.children.length === 0 && span.textContent.trim())
      .filter((span) => span.scrollWidth > span.clientWidth + 1)
      .map((span) => span.textContent.trim()),
  );
  check('the row menu shows "Open in new tab" whole', Boolean(menu?.entries.some((e) => e.startsWith("Open in new tab"))) && cut.length === 0, `cut: ${JSON.stringify(cut)}`);

  // "Hide Page", then "Show Hidden Files": the row is back, without its menu.
  const hid = await choose(browser, "Hide Page");
  const gone = await waitFor(async () => !(await rowNames(browser)).includes("Alpha"), 5000);
  await (await browser.$(titled("Show Hidden Files"))).click();
  const back = await waitFor(async () => (await rowNames(browser)).includes("Alpha"), 5000);
  await sleep(300);
  const menusAfterShow = await openMenus(browser);
  check('"Show Hidden Files" shows the hidden row and opens no menu', hid && gone && back && menusAfterShow.length === 0, JSON.stringify(menusAfterShow));
  await (await browser.$(titled("Hide Hidden Files"))).click();

  // No menu keeps a tick after an entry was chosen.
  await rowMenu(browser, "Welcome");
  const asked = (await choose(browser, "Delete")) && (await pressButton(browser, "Cancel"));
  const again = await rowMenu(browser, "Welcome");
  await shot(browser, "menu-after-a-choice");
  check("no menu shows a tick after an entry was chosen", asked && again?.ticked === 0 && again.entries.includes("Delete"), JSON.stringify(again));
  await browser.keys("Escape");

  // The view buttons keep their boxes whichever view is shown.
  const boxes = [await viewBoxes(browser)];
  for (const view of ["Tracker", "Calendar", "Home"]) {
    await (await browser.$(viewButton(view))).click();
    await waitFor(async () => (await activeView(browser)) === view, 3000);
    boxes.push(await viewBoxes(browser));
  }
  await shot(browser, "view-buttons");
  check("the view buttons keep their boxes when one becomes active", boxes.every((b) => b.every(Boolean) && JSON.stringify(b) === JSON.stringify(boxes[0])), JSON.stringify(boxes));

  // Deleting the open page shows Home.
  await waitFor(() => clickRow(browser, "Project Plan"), 5000);
  await waitFor(() => editorOf(browser, "Project Plan"), 8000);
  await rowMenu(browser, "Project Plan");
  const deleted = (await choose(browser, "Delete")) && (await pressButton(browser, "Delete"));
  const home = await waitFor(async () => !(await rowNames(browser)).includes("Project Plan") && (await activeView(browser)) === "Home", 8000);
  await shot(browser, "deleted-open-page");
  check("deleting the open page shows Home", deleted && home, `shown: ${await activeView(browser)}, title ${await browser.getTitle()}`);

  // A pasted Markdown table of 22 words counts "22 words".
  await newPage(browser);
  await typeKeys(browser, `Table Page${ENTER}`);
  await waitFor(() => editorOf(browser, "Table Page"), 8000);
  // The page takes edits once it has settled on its new name.
  await sleep(400);
  const focused = await clickBelowText(browser, "Table Page");
  const pasted = focused && (await pasteText(browser, TABLE));
  const counted = await waitFor(async () => (await statusStrip(browser))?.text.includes("22 words"), 5000);
  const table = await browser.execute(() => document.querySelectorAll(".ProseMirror table td").length);
  check('a pasted table of 22 words counts "22 words"', pasted && table === 9 && counted, `${table} cells; ${(await statusStrip(browser))?.text}`);
  await shot(browser, "pasted-table");

  // One strip line in a pane 400 px wide.
  const { width, height } = await browser.getWindowSize();
  const before = await statusStrip(browser);
  await browser.setWindowSize(width - ((before?.pane ?? 400) - 400), height);
  const narrow = await waitFor(async () => {
    const strip = await statusStrip(browser);
    return strip && Math.abs(strip.pane - 400) <= 2 ? strip : null;
  }, 5000);
  await sleep(300);
  const strip = await statusStrip(browser);
  await shot(browser, "strip-400");
  check("the status strip keeps to one line in a pane 400 px wide", Boolean(narrow) && strip?.lines === 1, JSON.stringify(strip));
  await browser.setWindowSize(width, height);

  // The cover picker's text reads at 4.5:1 or more in both themes, without a cover and with
  // one (then "Remove Cover" is enabled).
  for (const [opener, state] of [["Add Cover", "without a cover"], ["Change Cover", "with a cover"]]) {
    await pressButton(browser, opener);
    const picker = await waitFor(() => browser.execute(() => Boolean(document.querySelector('[role="dialog"][aria-label="Select Page Cover"]'))), 5000);
    for (const theme of ["light", "dark"]) {
      await showTheme(browser, theme);
      await sleep(400);
      const texts = await browser.execute(dialogContrast);
      console.log(`[e2e] cover picker, ${theme}, ${state}: lowest contrast ${texts[0]?.ratio} (${texts[0]?.text})`);
      await shot(browser, `cover-picker-${theme}-${state.replaceAll(" ", "-")}`);
      check(
        `${theme}, ${state}: every text of the cover picker has a contrast of at least 4.5:1`,
        picker && texts.length >= 5 && texts[0].ratio >= 4.5,
        JSON.stringify(texts.slice(0, 4)),
      );
    }
    await showTheme(browser, "light");
    if (opener === "Add Cover") await (await browser.$('button[aria-label="Kestry Night"]')).click();
    else await pressButton(browser, "Done");
    await waitFor(() => browser.execute(() => !document.querySelector('[role="dialog"][aria-label="Select Page Cover"]')), 5000);
  }

  const status = await closeThroughPage(run, browser);
  check("appClose ends the program with status 0", status === "0", `status '${status}'`);
}

async function secondSession(browser) {
  check("the main screen appears again", await mainScreen(browser));
  const shown = await waitFor(async () => (await rowNames(browser)).includes("Added Between Starts"), 15000);
  await shot(browser, "added-file");
  check("a Markdown file added between two starts shows in the tree", shown, JSON.stringify(await rowNames(browser)));
  const status = await closeThroughPage(run, browser);
  check("appClose ends the second session with status 0", status === "0", `status '${status}'`);
}

await runProgramSuite(
  run,
  async (port) => {
    await programSession(run, port, firstSession);
    writeFileSync(path.join(run.workspaceRoot, "Added Between Starts.md"), "# Added Between Starts\n\nWritten while the program was closed.\n");
    await programSession(run, port, secondSession);
  },
  {
    fixture: [
      { cmd: "create_note", args: { relativePath: "Alpha", isFolder: false } },
      { cmd: "create_note", args: { relativePath: "Folder", isFolder: true } },
      { cmd: "create_note", args: { relativePath: "Folder/Inner", isFolder: false } },
    ],
  },
);
