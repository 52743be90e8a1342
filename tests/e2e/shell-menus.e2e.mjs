// End-to-end test of the application menu and the main screen's shortcuts in the real program
// with the real front end: a workspace with one page, prepared through the headless host. Home
// shows the Home view; Ctrl+/ toggles the tools panel; Ctrl+P's print dialog and Ctrl+L's
// palette, closed by Escape, leave the shortcuts working and the window buttons as they were; a selection in
// the editor copied and pasted through the menu is there twice, in the editor and stored; the
// menu shows the entries of dialogs that are not built disabled (and Settings enabled), and is looked at in the light
// and the dark theme. Prints one line per check and ends with "N passed, N failed".
import { mkdirSync } from "node:fs";
import path from "node:path";
import { choose, entryOf, openMenu, rightClickAt, shownMenu } from "./app_menu.mjs";
import { check, sleep, waitFor } from "./harness.mjs";
import { clickBelowText, editorOf, pageEditors } from "./page_editor.mjs";
import {
  clickRow,
  closeThroughPage,
  mainScreen,
  programRun,
  programSession,
  runProgramSuite,
  showTheme,
  storedContent,
} from "./program.mjs";

const run = programRun("kestry-menus-e2e-", "menus");

const SHIFT = "\uE008";
const CONTROL = "\uE009";
const END = "\uE010";
const ARROW_LEFT = "\uE012";

// Keys pressed together, released in reverse order.
function chord(browser, ...keys) {
  const actions = [...keys.map((value) => ({ type: "keyDown", value })), ...keys.reverse().map((value) => ({ type: "keyUp", value }))];
  return browser.performActions([{ type: "key", id: "keyboard", actions }]);
}

// Records, in the page, each use of its clipboard interface and whether it answered.
function watchClipboard(browser) {
  return browser.execute(() => {
    window.__clipboardUses = [];
    const clipboard = navigator.clipboard;
    for (const name of ["writeText", "readText"]) {
      const own = clipboard[name].bind(clipboard);
      clipboard[name] = async (...args) => {
        try {
          const value = await own(...args);
          window.__clipboardUses.push(`${name} ${JSON.stringify(value ?? args[0])}`);
          return value;
        } catch (error) {
          window.__clipboardUses.push(`${name} failed: ${error}`);
          throw error;
        }
      };
    }
  });
}

// The middle of the editor's selection, or of the caret.
function selectionSpot(browser) {
  return browser.execute(() => {
    const selection = document.getSelection();
    if (!selection || selection.rangeCount === 0) return null;
    const rects = [...selection.getRangeAt(0).getClientRects()];
    const box = rects[0] ?? selection.getRangeAt(0).getBoundingClientRect();
    return { x: box.left + Math.max(1, box.width / 2), y: box.top + box.height / 2, text: selection.toString() };
  });
}

const tabCount = (browser) => browser.execute(() => document.querySelectorAll('[role="tablist"][aria-label="Workspace tabs"] [role="tab"]').length);
const windowButtonColours = (browser) =>
  browser.execute(() => [...document.querySelectorAll(".kestry-titlebar-button")].map((b) => getComputedStyle(b).color));

// A screenshot once the menu is painted and the theme's colour transitions have ended.
async function screenshot(browser, name) {
  mkdirSync(run.artifacts, { recursive: true });
  await sleep(400);
  await browser.saveScreenshot(path.join(run.artifacts, name));
}

async function menusSession(browser) {
  check("the main screen appears", await mainScreen(browser));

  // ---- Home and the tools panel ----
  await (await browser.$('[title^="Home"], [data-kestry-title^="Home"]')).click();
  const home = await waitFor(
    () => browser.execute(() => Boolean(document.querySelector('[data-home-view]')) && !document.querySelector('[data-kestry-region="home"]')),
    5000,
  );
  check("Home shows the Home view, not a placeholder", home);
  const toolsState = () =>
    browser.execute(() => ({
      panel: Boolean(document.querySelector('aside[data-sidebar="tools"]')),
      placeholder: Boolean(document.querySelector('[data-kestry-region="tools-panel"]')),
      toggle: document.querySelector('button[aria-label$=" Tools"]')?.disabled ?? null,
    }));
  const toolsBefore = await toolsState();
  await chord(browser, CONTROL, "/");
  await sleep(300);
  const tools = await toolsState();
  check(
    "Ctrl+/ toggles the tools panel, which replaced its placeholder, and the tools button is enabled",
    tools.panel !== toolsBefore.panel && !tools.placeholder && tools.toggle === false,
    JSON.stringify({ toolsBefore, tools }),
  );
  // The rest of the suite runs with the panel closed.
  if (tools.panel) {
    await chord(browser, CONTROL, "/");
    await sleep(300);
  }

  // ---- Dialog shortcuts leave the window as it was once closed ----
  const coloursBefore = await windowButtonColours(browser);
  const tabsBefore = await tabCount(browser);
  const printDialog = () => browser.execute(() => Boolean(document.querySelector('[data-kestry-region="print-export"]')));
  await chord(browser, CONTROL, "p");
  const printShown = await waitFor(printDialog, 5000);
  await browser.keys(["Escape"]);
  const printClosed = await waitFor(async () => !(await printDialog()), 3000);
  check("Ctrl+P opens the print dialog and Escape closes it", printShown && printClosed);
  // Ctrl+L opens the omnisearch; Escape closes it again.
  await chord(browser, CONTROL, "l");
  const palette = await waitFor(() => browser.execute(() => Boolean(document.querySelector('[aria-label="Omnisearch Command Palette"]'))), 5000);
  await sleep(300);
  await browser.keys(["Escape"]);
  await waitFor(() => browser.execute(() => !document.querySelector('[aria-label="Omnisearch Command Palette"]')), 3000);
  await chord(browser, CONTROL, "t");
  const tabOpened = await waitFor(async () => (await tabCount(browser)) === tabsBefore + 1, 3000);
  check("after Ctrl+P, and Ctrl+L with its palette closed by Escape, Ctrl+T still opens a tab", palette && tabOpened, `${tabsBefore} -> ${await tabCount(browser)}`);
  // The dialogs' backdrops fade out: the colours are compared once they have settled.
  const coloursAfter =
    (await waitFor(async () => {
      const now = await windowButtonColours(browser);
      return JSON.stringify(now) === JSON.stringify(coloursBefore) ? now : null;
    }, 3000)) ?? (await windowButtonColours(browser));
  check(
    "and the window buttons keep their colour",
    coloursBefore.length === 3 && JSON.stringify(coloursAfter) === JSON.stringify(coloursBefore),
    `${JSON.stringify(coloursBefore)} -> ${JSON.stringify(coloursAfter)}`,
  );

  // ---- Copy and paste through the menu ----
  await waitFor(() => clickRow(browser, "Alpha"), 8000);
  const opened = await waitFor(() => editorOf(browser, "Alpha"), 10000);
  check("the page opens in the editor", opened?.text === "Alpha beta", JSON.stringify(opened));
  check("a click puts the cursor at the end of the text", await clickBelowText(browser, "Alpha"));
  await chord(browser, SHIFT, CONTROL, ARROW_LEFT);
  // A loaded machine may draw the new selection a little after the keys.
  const selected = (await waitFor(async () => {
    const spot = await selectionSpot(browser);
    return spot?.text === "beta" ? spot : null;
  }, 3000)) ?? (await selectionSpot(browser));
  check("the last word is selected", selected?.text === "beta", JSON.stringify(selected));

  await watchClipboard(browser);
  await rightClickAt(browser, selected ?? { x: 0, y: 0 });
  const selectionMenu = await openMenu(browser);
  check("a right-click on the selection opens the editor's menu", selectionMenu?.title === "Selection", JSON.stringify(selectionMenu));
  check("and the selection stays", (await selectionSpot(browser))?.text === "beta");
  check(
    'it shows "Print / Export..." and "Copy" enabled',
    entryOf(selectionMenu, "Print / Export...")?.disabled === false && entryOf(selectionMenu, "Copy")?.disabled === false,
    JSON.stringify(selectionMenu),
  );
  await screenshot(browser, "menu-light.png");
  check('"Copy" closes the menu', await choose(browser, "Copy"));

  await chord(browser, END);
  const caret = await selectionSpot(browser);
  await rightClickAt(browser, { x: (caret?.x ?? 0) + 20, y: caret?.y ?? 0 });
  const editorMenu = await openMenu(browser);
  check("a right-click beside the text opens the menu without a selection", editorMenu?.title === "Page Editor", JSON.stringify(editorMenu));
  check('"Paste" closes the menu', await choose(browser, "Paste"));
  const pasted = await waitFor(async () => {
    const shown = await editorOf(browser, "Alpha");
    return shown?.text === "Alpha betabeta" ? shown : null;
  }, 3000);
  check('"Copy" then "Paste" from the menu duplicates the selection', Boolean(pasted), JSON.stringify(await pageEditors(browser)));
  const stored = await waitFor(() => (storedContent(run, "Alpha") === "Alpha betabeta" ? true : null), 8000, 200);
  check("and the page is saved with it", stored, JSON.stringify(storedContent(run, "Alpha")));
  const uses = await browser.execute(() => window.__clipboardUses);
  check("the menu copied and pasted through the page's clipboard", JSON.stringify(uses) === JSON.stringify(['writeText "beta"', 'readText "beta"']), JSON.stringify(uses));

  // ---- The menu of the navigation, in both themes ----
  const sidebar = await browser.execute(() => {
    const box = document.querySelector('[data-sidebar="left"] section[aria-label="Pages"]')?.getBoundingClientRect();
    return box ? { x: box.left + 40, y: box.bottom - 8 } : null;
  });
  for (const theme of ["light", "dark"]) {
    await showTheme(browser, theme);
    await rightClickAt(browser, sidebar ?? { x: 60, y: 300 });
    const navigation = await openMenu(browser);
    check(
      `${theme}: the sidebar's menu shows "Settings" enabled`,
      navigation?.title === "Navigation" && entryOf(navigation, "Settings")?.disabled === false,
      JSON.stringify(navigation),
    );
    await screenshot(browser, `menu-navigation-${theme}.png`);
    await browser.keys("Escape");
    check(`${theme}: Escape closes the menu`, await waitFor(async () => !(await shownMenu(browser)), 3000));
  }
  // the editor's menu over a selection, in the dark theme the loop ended in
  await clickBelowText(browser, "Alpha");
  await chord(browser, SHIFT, CONTROL, ARROW_LEFT);
  // On a loaded machine the selection may show a moment after the keys: the right-click waits
  // for it, as a user aims at what they see.
  const darkSelected = await waitFor(async () => {
    const spot = await selectionSpot(browser);
    return spot?.text ? spot : null;
  }, 3000);
  await rightClickAt(browser, darkSelected ?? { x: 0, y: 0 });
  const darkMenu = await openMenu(browser);
  check("dark: the editor's menu opens over a selection", darkMenu?.title === "Selection", JSON.stringify({ darkSelected, darkMenu }));
  await screenshot(browser, "menu-dark.png");
  await browser.keys("Escape");
  await showTheme(browser, "light");

  const status = await closeThroughPage(run, browser);
  check("appClose ends the program with status 0", status === "0", `status '${status}'`);
}

await runProgramSuite(run, (port) => programSession(run, port, menusSession), {
  before: () => {
    if (!process.env.KESTRY_X_POINTER) throw new Error("KESTRY_X_POINTER is not set (run.sh builds the tool)");
  },
  fixture: [
    { cmd: "create_note", args: { relativePath: "Alpha", isFolder: false } },
    { cmd: "save_note", args: { relativePath: "Alpha", content: "Alpha beta" } },
  ],
});
