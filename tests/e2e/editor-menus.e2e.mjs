// End-to-end test of the editor's insert menus and links in the real program: "/tab" Enter on
// an empty line gives the default table and "/" inside a word opens nothing; "#newtag" Enter
// creates the tag in the database; "[[he" offers the heading row first; in Projects/Plan a
// click on [[Ideas]] creates Projects/Ideas on disk and opens it in a new tab, [[../x]] does
// nothing, and an outside link is handed to the program's opener once, with no new window. In
// "@", "Inline Task", "Budget" and Enter on the existing task give its pill, and the page is then
// among the task's pages; "@" over selected text opens the pill's form, and Escape puts the text
// back.
// Prints one line per check and ends with "N passed, N failed".
import { existsSync, mkdirSync } from "node:fs";
import path from "node:path";
import { check, sleep, waitFor } from "./harness.mjs";
import { ARROW_DOWN, ENTER, clickBelowText, editorOf, typeKeys } from "./page_editor.mjs";
import { clickRow, closeThroughPage, mainScreen, programRun, programSession, runProgramSuite, sqliteColumn } from "./program.mjs";

const run = programRun("kestry-editor-menus-e2e-", "notes");
const BUDGET = "task_1700000000000_budgt";
const PLAN = "# Plan\n\nSee [[Ideas]] and [[../x]] or [the site](http://127.0.0.1:9/kestry-menus) here.\n";

const menuShown = (browser) =>
  browser.execute(() => {
    const menu = document.querySelector(".kestry-trigger-menu");
    if (!menu) return null;
    return {
      kind: menu.getAttribute("data-menu"),
      header: menu.querySelector(".kestry-trigger-menu-header")?.textContent ?? "",
      rows: [...menu.querySelectorAll(".kestry-trigger-menu-row")].map((r) => r.textContent.replace(/\s+/g, " ").trim()),
    };
  });

// A real pointer click on the first element of the editor matching `selector` whose text is `text`.
async function clickInEditor(browser, selector, text) {
  const spot = await browser.execute(
    (selector, text) => {
      const el = [...document.querySelectorAll(`.ProseMirror ${selector}`)].find((e) => e.textContent.includes(text));
      const box = el?.getBoundingClientRect();
      return box ? { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) } : null;
    },
    selector,
    text,
  );
  if (!spot) return false;
  await browser.action("pointer").move({ x: spot.x, y: spot.y, origin: "viewport" }).down().up().perform();
  return true;
}

const openerLines = () => run.read(".stdout").split("\n").filter((l) => l.startsWith("[Kestry Opener] open http://127.0.0.1:9/kestry-menus"));

async function menusSession(browser) {
  check("the main screen appears", await mainScreen(browser));
  await waitFor(() => clickRow(browser, "Alpha"), 8000);
  await waitFor(() => editorOf(browser, "Alpha"), 10000);
  check("a click below the text puts the cursor in the editor", await clickBelowText(browser, "Alpha"));

  await typeKeys(browser, "word/");
  await sleep(200);
  check('"/" inside a word opens nothing', (await menuShown(browser)) === null);
  await typeKeys(browser, `${ENTER}/tab`);
  const slash = await waitFor(() => menuShown(browser), 3000);
  check('"/tab" shows the block menu with the table first', slash?.kind === "slash" && slash.rows[0]?.startsWith("Table"), JSON.stringify(slash));
  mkdirSync(run.artifacts, { recursive: true });
  await browser.saveScreenshot(path.join(run.artifacts, "editor-slash-menu.png"));
  await typeKeys(browser, ENTER);
  const table = await waitFor(async () => {
    const json = JSON.parse((await editorOf(browser, "Alpha"))?.json ?? "{}");
    return json.content?.find((n) => n.type === "table") ? json : null;
  }, 3000);
  const cells = table?.content.find((n) => n.type === "table").content.flatMap((row) => row.content.map((c) => JSON.stringify(c).match(/"text":"([^"]*)"/)?.[1]));
  check(
    '"/tab" Enter on an empty line gives the default table in its place',
    cells?.join(",") === "Header 1,Header 2,Header 3,Item 1,Item 2,Item 3,Item 4,Item 5,Item 6" &&
      !(await editorOf(browser, "Alpha")).text.includes("/tab"),
    JSON.stringify(cells),
  );

  await clickBelowText(browser, "Alpha");
  await typeKeys(browser, "#newtag");
  const tags = await waitFor(() => menuShown(browser), 3000);
  check('"#newtag" offers to create the tag', tags?.kind === "tag" && tags.rows[0]?.includes("Create"), JSON.stringify(tags));
  await typeKeys(browser, ENTER);
  const stored = await waitFor(() => sqliteColumn(run, "SELECT name FROM tags").includes("newtag"), 6000, 300);
  check('"#newtag" Enter creates the tag in the database', stored, JSON.stringify(sqliteColumn(run, "SELECT name FROM tags")));

  await typeKeys(browser, `${ENTER}[[he`);
  const picker = await waitFor(() => menuShown(browser), 3000);
  check('"[[he" shows the heading row first', picker?.kind === "link" && picker.rows[0]?.startsWith("& Link to Heading in current page"), JSON.stringify(picker));
  await browser.saveScreenshot(path.join(run.artifacts, "editor-link-picker.png"));
  await browser.keys(["Escape"]);

  await clickBelowText(browser, "Alpha");
  await typeKeys(browser, `${ENTER}@`);
  const root = await waitFor(() => menuShown(browser), 3000);
  check('"@" offers the inline task first', root?.kind === "entity" && root.rows[0]?.startsWith("Inline Task"), JSON.stringify(root));
  await typeKeys(browser, ENTER);
  const field = await waitFor(() => browser.execute(() => document.activeElement?.classList.contains("kestry-entity-search-field")), 8000);
  check('"Inline Task" opens the task search with its field focused', Boolean(field));
  await typeKeys(browser, "Budget");
  const found = await waitFor(
    () => browser.execute(() => {
      const field = document.querySelector(".kestry-entity-search-field");
      const rows = [...document.querySelectorAll(".kestry-entity-search [data-result]")];
      return field?.value === "Budget" && rows.length === 1 && rows[0].textContent.includes("Budget");
    }),
    6000,
  );
  await typeKeys(browser, `${ARROW_DOWN}${ENTER}`);
  const pill = await waitFor(() => browser.execute((id) => JSON.stringify(document.querySelector(".ProseMirror").editor.getJSON()).includes(id), BUDGET), 6000);
  check('Enter on the existing "Budget" puts its pill in the page', found && pill, JSON.stringify({ found, text: (await editorOf(browser, "Alpha"))?.text }));
  const linked = await waitFor(
    async () => {
      const pages = await browser.executeAsync((id, done) => window.kestryAPI.getItemPages(id, "task").then(done, () => done([])), BUDGET);
      return pages.some((page) => /^alpha(\.md)?$/i.test(page)) ? pages : null;
    },
    8000,
    300,
  );
  check("and the task lists the page among its pages", Boolean(linked), JSON.stringify(linked));
  check("the existing task is linked, not created again", sqliteColumn(run, "SELECT count(*) FROM tasks WHERE title = 'Budget'")[0] === "1");

  await clickBelowText(browser, "Alpha");
  await typeKeys(browser, `${ENTER}Pay rent`);
  await browser.execute(() => {
    const editor = document.querySelector(".ProseMirror").editor;
    const to = editor.state.selection.from;
    editor.commands.setTextSelection({ from: to - "Pay rent".length, to });
  });
  await typeKeys(browser, "@");
  const form = await waitFor(() => browser.execute(() => Boolean(document.querySelector(".ProseMirror .kestry-entity-form"))), 3000);
  check('"@" over selected text opens the pill\'s form', Boolean(form));
  await waitFor(() => browser.execute(() => Boolean(document.activeElement?.closest(".kestry-entity-form"))), 2000);
  await browser.keys(["Escape"]);
  const back = await waitFor(async () => {
    const shown = await browser.execute(() => Boolean(document.querySelector(".ProseMirror .kestry-entity-form")));
    const text = (await editorOf(browser, "Alpha"))?.text ?? "";
    return !shown && text.includes("Pay rent") ? text : null;
  }, 3000);
  check("Escape puts the selected text back", Boolean(back), JSON.stringify(back));

  await waitFor(() => clickRow(browser, "Projects"), 5000);
  await waitFor(() => clickRow(browser, "Projects/Plan"), 8000);
  const plan = await waitFor(() => editorOf(browser, "Plan"), 10000);
  check("Projects/Plan opens", Boolean(plan));
  await waitFor(() => browser.execute(() => document.querySelectorAll(".ProseMirror .kestry-wikilink").length >= 2), 5000);

  // the page's warnings, to see what a refused link logged
  await browser.execute(() => {
    window.__kestryWarnings = [];
    for (const level of ["warn", "error"]) {
      const original = console[level].bind(console);
      console[level] = (...args) => {
        window.__kestryWarnings.push(args.map(String).join(" "));
        original(...args);
      };
    }
  });
  const warnings = () => browser.execute(() => window.__kestryWarnings);
  const handlesBefore = (await browser.getWindowHandles()).length;
  await clickInEditor(browser, "a[href]", "the site");
  await sleep(1000);
  check("an outside link goes to the opener once", openerLines().length === 1, JSON.stringify(openerLines()));
  check("and opens no window", (await browser.getWindowHandles()).length === handlesBefore);

  await clickInEditor(browser, ".kestry-wikilink", "../x");
  await sleep(800);
  const refused = await warnings();
  check(
    "[[../x]] only logs the refusal",
    refused.some((w) => w.startsWith("Rejected unsafe wikilink target: ../x")) &&
      !existsSync(path.join(run.workspaceRoot, "x.md")) &&
      !existsSync(path.join(path.dirname(run.workspaceRoot), "x.md")),
    JSON.stringify(refused),
  );

  const tabTexts = () => browser.execute(() => [...document.querySelectorAll("[role='tab'][data-tab-id]")].map((t) => t.textContent.trim()));
  const tabsBefore = await tabTexts();
  await clickInEditor(browser, ".kestry-wikilink", "Ideas");
  const ideas = await waitFor(() => editorOf(browser, "Ideas"), 8000);
  check("[[Ideas]] opens the new note", Boolean(ideas), JSON.stringify(await warnings()));
  check("Projects/Ideas is created on disk", await waitFor(() => existsSync(path.join(run.workspaceRoot, "Projects", "Ideas.md")), 5000));
  const tabsAfter = await tabTexts();
  check(
    "[[Ideas]] opens in a new tab beside Plan",
    tabsAfter.length === tabsBefore.length + 1 && tabsAfter.some((t) => t.includes("Plan")) && tabsAfter.some((t) => t.includes("Ideas")),
    JSON.stringify({ tabsBefore, tabsAfter }),
  );
  await browser.saveScreenshot(path.join(run.artifacts, "editor-wikilink-opened.png"));

  const status = await closeThroughPage(run, browser);
  check("appClose ends the program with status 0", status === "0", `status '${status}'`);
}

await runProgramSuite(run, async (port) => programSession(run, port, menusSession), {
  fixture: [
    { cmd: "create_note", args: { relativePath: "Alpha", isFolder: false } },
    { cmd: "create_note", args: { relativePath: "Help", isFolder: false } },
    { cmd: "create_note", args: { relativePath: "Projects", isFolder: true } },
    { cmd: "create_note", args: { relativePath: "Projects/Plan", isFolder: false } },
    { cmd: "save_note", args: { relativePath: "Projects/Plan", content: PLAN } },
    { cmd: "create_scoped_task", args: { task: { id: BUDGET, title: "Budget", status: "todo" } } },
  ],
});
