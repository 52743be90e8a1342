// End-to-end test of the note format in the real program with the real front end: a note
// written elsewhere (an HTML comment, a link whose text is code) is opened, a line with a
// Shift+Enter break is typed into it, and it is saved; after a restart the same note comes
// back with its comment, its link and its break, takes another edit and is saved again, all
// three still there. Prints one line per check and ends with "N passed, N failed".
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import path from "node:path";
import { check, waitFor } from "./harness.mjs";
import { ENTER, clickBelowText, editorOf, typeKeys } from "./page_editor.mjs";
import {
  clickRow,
  closeThroughPage,
  mainScreen,
  programRun,
  programSession,
  runProgramSuite,
  storedContent,
} from "./program.mjs";

const run = programRun("kestry-note-format-e2e-", "notes");

const WRITTEN = "<!-- TODO: tidy up -->\n\nSee [`npm install`](https://x.example/i) first.";
const TYPED = `${WRITTEN}\n\nLine one\\\nline two`;
const AGAIN = `${TYPED} again`;
// HTML of other tools and images among text, looked at in a screenshot
const KEPT =
  "Press <kbd>Ctrl</kbd>+<kbd>C</kbd>, then H<sub>2</sub>O and x<sup>2</sup> <!-- a note to self -->\n\n" +
  "<details>\n<summary>More</summary>\n\nThe **body** of it.\n\n</details>\n\n" +
  "A badge [![build](data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAADwAAAASCAYAAAAHWr00AAAALUlEQVR42u3PQQEAAAQEMOEurZL0YI8FWKUzn5SwsLCwsLCwsLCwsLCwsPB9C0SxP0Aw/hX9AAAAAElFTkSuQmCC)](https://x.example) in a line.";

const mirrorOf = (id) => {
  const file = path.join(run.workspaceRoot, `${id}.md`);
  return existsSync(file) ? readFileSync(file, "utf8") : null;
};

// Waits until the page shows "saved" and the stored text is `text`.
async function savedAs(browser, text, timeoutMs = 12000) {
  let last = null;
  const done = await waitFor(async () => {
    last = await editorOf(browser, "Foreign");
    return last?.saveState === "saved" && storedContent(run, "Foreign") === text ? last : null;
  }, timeoutMs, 150);
  if (!done) console.log(`[e2e] editor: ${JSON.stringify(last)}; stored ${JSON.stringify(storedContent(run, "Foreign"))}`);
  return done;
}

// What the page shows of the three: the comment as muted source, the code inside its link, the break.
function shown(browser) {
  return browser.execute(() => {
    const page = document.querySelector('[data-kestry-context="page-editor"] .ProseMirror');
    const raw = page?.querySelector("pre.kestry-raw-html");
    const link = page?.querySelector("a.kestry-link");
    return {
      comment: raw?.textContent ?? null,
      commentColour: raw ? getComputedStyle(raw).color : null,
      textColour: page ? getComputedStyle(page).color : null,
      linkCode: link?.querySelector("code")?.textContent ?? null,
      breaks: page?.querySelectorAll("br:not(.ProseMirror-trailingBreak)").length ?? 0,
    };
  });
}

const nodesOf = (json, type) => {
  const found = [];
  const walk = (n) => {
    if (n.type === type) found.push(n);
    (n.content ?? []).forEach(walk);
  };
  walk(JSON.parse(json));
  return found;
};

async function firstSession(browser) {
  check("the main screen appears", await mainScreen(browser));
  await waitFor(() => clickRow(browser, "Foreign"), 8000);
  const opened = await waitFor(() => editorOf(browser, "Foreign"), 10000);
  check("the note written elsewhere opens with its text as it was written", opened?.text === WRITTEN, JSON.stringify(opened?.text));
  const look = await shown(browser);
  check("its comment is shown as source, in a muted colour", look.comment === "<!-- TODO: tidy up -->" && look.commentColour !== look.textColour, JSON.stringify(look));
  check("its link keeps its code text", look.linkCode === "npm install", JSON.stringify(look));

  check("a click below the text puts the cursor in the editor", await clickBelowText(browser, "Foreign"));
  await typeKeys(browser, `${ENTER}Line one`);
  await browser.keys(["Shift", ENTER]);
  await typeKeys(browser, "line two");
  const typed = await editorOf(browser, "Foreign");
  check("Shift+Enter makes a hard break in the typed paragraph", nodesOf(typed?.json ?? "{}", "hardBreak").length === 1, typed?.json);

  const saved = await savedAs(browser, TYPED);
  check("the note is saved with the break as a trailing backslash, the comment and the link unchanged", Boolean(saved));
  check("the mirror file holds the stored text", mirrorOf("Foreign") === TYPED, JSON.stringify(mirrorOf("Foreign")));
  mkdirSync(run.artifacts, { recursive: true });
  await browser.saveScreenshot(path.join(run.artifacts, "note-format.png"));

  await waitFor(() => clickRow(browser, "Kept"), 8000);
  // The pane names the note it opens before its editor has taken the text in: the editor is
  // read once it holds the note's own text, or as it stands when that does not come.
  const kept =
    (await waitFor(async () => {
      const editor = await editorOf(browser, "Kept");
      return editor?.text === KEPT ? editor : null;
    }, 10000)) ?? (await editorOf(browser, "Kept"));
  const parts = await browser.execute(() => ({
    tags: document.querySelectorAll(".ProseMirror .kestry-raw-html-inline").length,
    blocks: document.querySelectorAll(".ProseMirror pre.kestry-raw-html").length,
    badge: document.querySelector(".ProseMirror a.kestry-link > img.kestry-inline-image") !== null,
  }));
  check(
    "HTML of other tools is shown as its source, the badge as an image in its line",
    kept?.text === KEPT && parts.tags === 9 && parts.blocks === 2 && parts.badge,
    `${JSON.stringify(parts)} ${JSON.stringify(kept?.text)}`,
  );
  await browser.saveScreenshot(path.join(run.artifacts, "note-format-kept.png"));
  const status = await closeThroughPage(run, browser);
  check("appClose ends the program with status 0", status === "0", `status '${status}'`);
}

async function secondSession(browser) {
  check("the main screen appears after a restart", await mainScreen(browser));
  if (!(await editorOf(browser, "Foreign"))) await waitFor(() => clickRow(browser, "Foreign"), 8000);
  const back = await waitFor(() => editorOf(browser, "Foreign"), 10000);
  check("after a restart the note comes back as it was stored", back?.text === TYPED, JSON.stringify(back?.text));
  const look = await shown(browser);
  check("with its break, its comment and its link's code", look.breaks === 1 && look.comment === "<!-- TODO: tidy up -->" && look.linkCode === "npm install", JSON.stringify(look));

  check("a click below the text puts the cursor at its end", await clickBelowText(browser, "Foreign"));
  await typeKeys(browser, " again");
  const saved = await savedAs(browser, AGAIN);
  check("another save keeps the break, the comment and the link", Boolean(saved));
  const doc = saved?.json ?? "{}";
  check(
    "and the document still holds one hard break, the kept comment and the link around code",
    nodesOf(doc, "hardBreak").length === 1 && nodesOf(doc, "rawHtmlBlock").length === 1 && doc.includes('"type":"code"') && doc.includes('"href":"https://x.example/i"'),
    doc,
  );
  check("the mirror file follows", mirrorOf("Foreign") === AGAIN, JSON.stringify(mirrorOf("Foreign")));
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
    fixture: [
      { cmd: "create_note", args: { relativePath: "Foreign", isFolder: false } },
      { cmd: "save_note", args: { relativePath: "Foreign", content: WRITTEN } },
      { cmd: "create_note", args: { relativePath: "Kept", isFolder: false } },
      { cmd: "save_note", args: { relativePath: "Kept", content: KEPT } },
    ],
  },
);
