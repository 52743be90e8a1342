// End-to-end test of the page editor in the real program with the real front end: a
// workspace with Markdown mirroring on and two pages, prepared through the headless host; a
// page typed and formatted with the keyboard (bold by Ctrl+B and by typed "**", a bullet
// list, a code block holding "$x$" and "\*", a table inserted at the cursor), saved, and found
// again after a reload of the page and after a restart; its mirror file checked against the
// stored text; then two pages edited side by side in a split view. Last, a third page holding
// every kind of block is looked at in one pane in the light and the dark theme: how its text
// is drawn, measured in the page, and a screenshot of each theme. Prints one line per check
// and ends with "N passed, N failed".
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { check, sleep, waitFor } from "./harness.mjs";
import { ARROW_DOWN, ENTER, clickBelowText, editorOf, pageEditors, typeKeys } from "./page_editor.mjs";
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

// ---- How a note is drawn ----

// A note with each kind of block; the task's text is long enough to wrap, so its checkbox
// has a first line to keep to. The pipe table has the default style, the HTML ones the others.
const styledTable = (style) =>
  `<table data-table-style="${style}" class="kestry-table table-style-${style}" data-header-row="true" data-header-col="false" data-banded-rows="${style === "banded"}"><tbody>` +
  `<tr><th><p>${style}</p></th><th><p>B</p></th></tr>` +
  ["1 2", "3 4", "5 6"].map((r) => `<tr>${r.split(" ").map((c) => `<td><p>${c}</p></td>`).join("")}</tr>`).join("") +
  "</tbody></table>";
const DRAWN = [
  "# Heading one",
  "## Heading two",
  "### Heading three",
  "Body text with `inline code`, a [link](https://example.com/) and a #project tag.",
  "- bullet one\n  - bullet two\n    - bullet three",
  "1. number one\n   1. number two\n2. number three",
  "- [ ] an open task whose text runs on far enough to need a second line in the text column of a page that is as wide as it gets\n- [x] a done task",
  "```js\nconst answer = 42;\nfunction greet(name) {\n  return `hi ${name}`;\n}\n```",
  "| Name | Value |\n| --- | --- |\n| alpha | 1 |\n| beta | 2 |",
  ...["banded", "minimal", "accent", "compact"].map(styledTable),
].join("\n\n");

// Measures the note in the page: computed styles, boxes and contrast ratios (WCAG) of the
// text against what lies behind it. Runs in the page.
function measureNote() {
  const editor = document.querySelector(".ProseMirror");
  const style = (el) => getComputedStyle(el);
  const px = (value) => Number.parseFloat(value) || 0;
  // "rgb()", "rgba()" or "color(srgb …)" as [r, g, b, a] with r, g, b from 0 to 255
  const rgba = (text) => {
    const n = (text.match(/[\d.]+%?/g) ?? []).map((v) => (v.endsWith("%") ? px(v) / 100 : px(v)));
    if (text.startsWith("color(")) return [n[0] * 255, n[1] * 255, n[2] * 255, n[3] ?? 1];
    return [n[0], n[1], n[2], n[3] ?? 1];
  };
  const over = ([r, g, b, a], [R, G, B]) => [r * a + R * (1 - a), g * a + G * (1 - a), b * a + B * (1 - a), 1];
  // the colour behind an element: its own background and its ancestors' ones, over white
  const behind = (el) => {
    const layers = [];
    for (let at = el; at; at = at.parentElement) {
      const bg = rgba(style(at).backgroundColor);
      if (bg[3] > 0) layers.push(bg);
      if (bg[3] >= 1) break;
    }
    return layers.reduceRight((below, layer) => over(layer, below), [255, 255, 255, 1]);
  };
  const luminance = ([r, g, b]) =>
    [r, g, b]
      .map((c) => c / 255)
      .map((c) => (c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4))
      .reduce((sum, c, i) => sum + c * [0.2126, 0.7152, 0.0722][i], 0);
  const contrast = (el) => {
    const back = behind(el);
    const [a, b] = [luminance(over(rgba(style(el).color), back)), luminance(back)];
    return Math.round(((Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)) * 100) / 100;
  };
  const q = (selector, root = editor) => root.querySelector(selector);

  const paragraph = [...editor.querySelectorAll(":scope > p")].find((p) => p.textContent.startsWith("Body text"));
  const bullets = [q(":scope > ul:not(.kestry-task-list)")];
  bullets.push(q("ul", bullets[0]), q("ul", q("ul", bullets[0])));
  const numbers = [q(":scope > ol")];
  numbers.push(q("ol", numbers[0]));
  const task = q("li.kestry-task-item");
  const taskText = q(":scope > div > p", task);
  const box = q("input[type=checkbox]", task).getBoundingClientRect();
  const textTop = taskText.getBoundingClientRect().top + px(style(taskText).paddingTop);
  const lineHeight = px(style(taskText).lineHeight);
  const pre = q("pre");
  const code = q("pre code");
  const tables = [...editor.querySelectorAll("table")];
  const cellLook = (cell) => {
    const s = style(cell);
    return [s.backgroundColor, s.color, s.borderLeftWidth, s.borderBottomWidth, s.paddingTop, s.fontSize];
  };
  const pane = editor.closest('[data-kestry-context="page-editor"]');
  const tokens = [...pre.querySelectorAll("[class*=hljs-]")];

  return {
    sizes: ["h1", "h2", "h3"].map((h) => px(style(q(h)).fontSize)).concat(px(style(paragraph).fontSize)),
    bulletTypes: bullets.map((ul) => ul && style(ul).listStyleType),
    numberTypes: numbers.map((ol) => ol && style(ol).listStyleType),
    numberDisplay: [...editor.querySelectorAll("ol > li")].map((li) => style(li).display),
    checkbox: { top: box.top, bottom: box.bottom, lineTop: textTop, lineBottom: textTop + lineHeight, lines: Math.round(taskText.getBoundingClientRect().height / lineHeight) },
    codeBackground: String(behind(pre)),
    pageBackground: String(behind(pane)),
    codeColor: style(code).color,
    keywordColor: style(q(".hljs-keyword", pre)).color,
    linkColor: style(q("a.kestry-link")).color,
    bodyColor: style(paragraph).color,
    tag: { background: style(q(".kestry-editor-tag")).backgroundColor, radius: px(style(q(".kestry-editor-tag")).borderTopLeftRadius) },
    cells: ["th", "td"].map((tag) => {
      const s = style(q(tag, tables[0]));
      return { align: s.textAlign, borders: [s.borderTopWidth, s.borderRightWidth, s.borderBottomWidth, s.borderLeftWidth].map(px) };
    }),
    // a table style's look: its header cell and its second body row's first cell
    tableLooks: tables.map((t) => JSON.stringify([cellLook(q("th", t)), cellLook(q("tr:nth-child(3) > td", t))])),
    width: { window: window.innerWidth, column: editor.getBoundingClientRect().width, pane: pane.getBoundingClientRect().width },
    contrast: {
      body: contrast(paragraph),
      code: contrast(code),
      tokens: Object.fromEntries(tokens.map((t) => [t.className, contrast(t)])),
    },
  };
}

const lowest = (contrast) => Math.min(contrast.body, contrast.code, ...Object.values(contrast.tokens));

// What each theme must show, as [check, passes(measures)].
const DRAWING_CHECKS = [
  ["headings step down in size: h1 > h2 > h3 > body text", ({ sizes: [h1, h2, h3, body] }) => h1 > h2 && h2 > h3 && h3 > body],
  ["each of three bullet levels has its own marker", ({ bulletTypes: t }) => t.every((v) => v && v !== "none") && new Set(t).size === 3],
  ["ordered lists show numbers, the inner level numbered differently", ({ numberTypes: t, numberDisplay: d }) =>
    t.every((v) => v && v !== "none") && t[0] !== t[1] && d.every((v) => v === "list-item")],
  ["a task's checkbox lies within its text's first line", ({ checkbox: c }) => c.lines >= 2 && c.top >= c.lineTop - 0.5 && c.bottom <= c.lineBottom + 0.5],
  ["a code block stands on a background of its own", (m) => m.codeBackground !== m.pageBackground],
  ["a keyword is coloured apart from the plain code", (m) => m.keywordColor !== m.codeColor],
  ["a link is coloured apart from the text", (m) => m.linkColor !== m.bodyColor],
  ["a tag is a rounded pill", ({ tag }) => tag.background !== "rgba(0, 0, 0, 0)" && tag.background !== "transparent" && tag.radius > 0],
  ["header and body cells share their alignment and have borders", ({ cells: [th, td] }) =>
    th.align === td.align && th.borders.some((w) => w > 0) && td.borders.some((w) => w > 0)],
  ["the five table styles each look different", (m) => m.tableLooks.length === 5 && new Set(m.tableLooks).size === 5],
  ["in a 1600 px wide window the text column is narrower than the pane", ({ width: w }) => w.window === 1600 && w.column < w.pane],
  ["body text, code and every code token have a contrast of at least 4.5:1", (m) => lowest(m.contrast) >= 4.5],
];

async function drawingSession(browser) {
  check("the main screen appears for the third time", await mainScreen(browser));
  // back to one pane (the split view came back with the restart), sized as a wide screen
  const closeRight = await browser.$("(//button[normalize-space(.)='Close View'])[2]");
  if (await closeRight.waitForExist({ timeout: 5000 }).catch(() => false)) await closeRight.click();
  const single = await waitFor(() => browser.execute(() => document.querySelectorAll('[data-kestry-context="page-editor"]').length === 1), 5000);
  const { width, height } = await browser.getWindowSize();
  await browser.setWindowSize(1600, 1000);
  await waitFor(() => clickRow(browser, "Drawn"), 8000);
  const opened = await waitFor(async () => {
    const shown = await editorOf(browser, "Drawn");
    if (!shown?.text.startsWith("# Heading one")) return false;
    return browser.execute(() => Boolean(document.querySelector(".ProseMirror pre .hljs-keyword")));
  }, 10000);
  check("the note with every kind of block opens alone in the window, its code highlighted", single && opened);
  mkdirSync(run.artifacts, { recursive: true });
  for (const theme of ["light", "dark"]) {
    await showTheme(browser, theme);
    await sleep(500); // colour transitions run their course
    const m = await browser.execute(measureNote);
    for (const [name, passes] of DRAWING_CHECKS) check(`${theme}: ${name}`, passes(m), JSON.stringify(m));
    console.log(`[e2e] ${theme} contrast: body ${m.contrast.body}, code ${m.contrast.code}, lowest ${lowest(m.contrast)}`);
    await browser.saveScreenshot(path.join(run.artifacts, `editor-${theme}.png`));
  }
  await showTheme(browser, "light");
  await browser.setWindowSize(width, height);
  const status = await closeThroughPage(run, browser);
  check("appClose ends the program with status 0", status === "0", `status '${status}'`);
}

await runProgramSuite(
  run,
  async (port) => {
    await programSession(run, port, typingSession);
    await programSession(run, port, restartSession);
    await programSession(run, port, drawingSession);
  },
  {
    fixture: [
      { cmd: "create_note", args: { relativePath: "Alpha", isFolder: false } },
      { cmd: "create_note", args: { relativePath: "Beta", isFolder: false } },
      { cmd: "create_note", args: { relativePath: "Drawn", isFolder: false } },
      { cmd: "save_note", args: { relativePath: "Drawn", content: DRAWN } },
    ],
  },
);
