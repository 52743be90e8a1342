// End-to-end test of the editor's own nodes in the real program with the real front end, with
// Markdown mirroring on: a three-column group typed through with Tab and read back after a
// reload; a PNG and a large JPEG dropped as files, each placed as a figure with its picture;
// a figure widened past the pane's edge and captioned, both kept over a reload; formulas made
// by typing "$$" and "$x^2$ ", one of them with bad LaTeX, then edited in the compact panel
// and applied by a press outside it; the pill of an "In Progress" task with a description
// renamed and ticked; a typed shortcode task committed once; the renamed task deleted in the
// Tracker beside the note, its pill leaving its title as text. Prints one line per check and
// ends with "N passed, N failed".
import { mkdirSync } from "node:fs";
import path from "node:path";
import { check, sleep, waitFor } from "./harness.mjs";
import { ENTER, clickBelowText, editorOf, typeKeys } from "./page_editor.mjs";
import { clickRow, closeThroughPage, mainScreen, programRun, programSession, runProgramSuite, sqliteColumn, storedContent } from "./program.mjs";

const run = programRun("kestry-nodes-e2e-", "notes");
const TAB = "\uE004";
const CONTROL = "\uE009";

const TASK_ID = "task_1700000000000_inprg";
const PILL = `Call <span data-type="kestry-inline-entity" data-entity-type="task" data-id="${TASK_ID}" data-title="Old%20title" data-date="" data-completed="false" data-priority="none" data-original-text="" data-forward-shell="false"></span> today`;

const taskColumn = (id, column) => sqliteColumn(run, `SELECT ${column} FROM tasks WHERE id = '${id}'`)[0] ?? "";
const taskCount = () => Number(sqliteColumn(run, "SELECT count(*) FROM tasks")[0] ?? "0");

// The document of the editor of `title`, parsed.
async function docOf(browser, title) {
  const shown = await editorOf(browser, title);
  return shown ? JSON.parse(shown.json) : null;
}

async function openNote(browser, title) {
  if (!(await editorOf(browser, title))) await waitFor(() => clickRow(browser, title), 8000);
  return waitFor(() => editorOf(browser, title), 10000);
}

// Waits until the stored text of `title` is what its editor shows and holds `needle`.
const storedWith = (browser, title, needle) =>
  waitFor(async () => {
    const shown = await editorOf(browser, title);
    const stored = storedContent(run, title);
    return shown && shown.saveState === "saved" && stored === shown.text && stored.includes(needle) ? stored : null;
  }, 15000, 200);

async function reload(browser, title) {
  await browser.refresh();
  check("the main screen appears after a reload", await mainScreen(browser));
  return openNote(browser, title);
}

// One of a few editor commands, run in the page on the shown editor (the page allows no
// evaluated source, so the operations are spelled out here).
const onEditor = (browser, op, arg) =>
  browser.execute(
    (op, arg) => {
      const editor = document.querySelector(".ProseMirror")?.editor;
      if (!editor) return false;
      if (op === "columns") return editor.commands.insertColumns({ layout: arg });
      if (op === "narrowFirstImage") {
        let pos = -1;
        editor.state.doc.forEach((n, offset) => {
          if (pos < 0 && n.type.name === "kestryImage") pos = offset;
        });
        return editor.chain().setNodeSelection(pos).updateKestryImage({ width: arg, alignment: "left" }).run();
      }
      if (op === "cursorAtEnd") return editor.commands.setTextSelection(editor.state.doc.content.size - 1);
      if (op === "append") return editor.commands.setNoteText(editor.storage.markdown.getMarkdown() + arg);
      return false;
    },
    op,
    arg,
  );

const textOf = (n) => (n.text ?? "") + (n.content ?? []).map(textOf).join("");

async function columnsSession(browser) {
  check("the main screen appears", await mainScreen(browser));
  await openNote(browser, "Columns");
  check("a click below the text puts the cursor in the editor", await clickBelowText(browser, "Columns"));
  await onEditor(browser, "columns", "3");
  await typeKeys(browser, `A${TAB}B${TAB}C${TAB}D`);
  const shape = (doc) => {
    const group = doc?.content.find((n) => n.type === "columnGroup");
    const after = doc?.content[doc.content.indexOf(group) + 1];
    return JSON.stringify({ layout: group?.attrs.layout, columns: group?.content.map(textOf), after: after && textOf(after) });
  };
  const typed = shape(await docOf(browser, "Columns"));
  check("Tab goes through the three columns and out of the group", typed === JSON.stringify({ layout: "3", columns: ["A", "B", "C"], after: "D" }), typed);
  const side = await browser.execute(() => {
    const cols = [...document.querySelectorAll(".ProseMirror .kestry-column")].map((c) => c.getBoundingClientRect());
    return cols.length === 3 && cols[0].top === cols[1].top && cols[1].left > cols[0].right && cols[2].left > cols[1].right;
  });
  check("the columns are drawn side by side", side);
  await storedWith(browser, "Columns", "column-group");
  await reload(browser, "Columns");
  const reread = shape(await docOf(browser, "Columns"));
  check("after a reload the group is the same", reread === typed, reread);
}

async function imagesSession(browser) {
  await openNote(browser, "Figures");
  await clickBelowText(browser, "Figures");
  // A small flat PNG and a large noisy JPEG, dropped on the editor as files.
  const dropped = await browser.execute(async () => {
    const picture = (w, h, noisy, type, quality) => {
      const canvas = document.createElement("canvas");
      canvas.width = w;
      canvas.height = h;
      const ctx = canvas.getContext("2d");
      const data = ctx.createImageData(w, h);
      for (let i = 0; i < data.data.length; i += 4) {
        const v = noisy ? (i * 2654435761) >>> 24 : 90;
        data.data.set([v, noisy ? (v * 7) & 255 : 160, noisy ? (v * 13) & 255 : 200, 255], i);
      }
      ctx.putImageData(data, 0, 0);
      return new Promise((resolve) => canvas.toBlob(resolve, type, quality));
    };
    const png = new File([await picture(64, 48, false, "image/png")], "flat.png", { type: "image/png" });
    const jpeg = new File([await picture(1600, 1200, true, "image/jpeg", 0.95)], "photo.jpg", { type: "image/jpeg" });
    const target = document.querySelector(".ProseMirror");
    const box = target.getBoundingClientRect();
    const data = new DataTransfer();
    data.items.add(png);
    data.items.add(jpeg);
    const init = { bubbles: true, cancelable: true, dataTransfer: data, clientX: box.left + 20, clientY: box.top + 10 };
    target.dispatchEvent(new DragEvent("dragover", init));
    target.dispatchEvent(new DragEvent("drop", init));
    return { png: png.size, jpeg: jpeg.size };
  });
  const figures = await waitFor(async () => {
    const doc = await docOf(browser, "Figures");
    const found = (doc?.content ?? []).filter((n) => n.type === "kestryImage");
    return found.length === 2 ? found : null;
  }, 15000, 200);
  const kinds = (figures ?? []).map((f) => `${f.attrs.alt}:${String(f.attrs.src).slice(0, 23)}:${f.attrs.src.length > 40}:${!!f.attrs.imageId}`);
  check("a dropped PNG and JPEG give two figures, each with its picture and library record", kinds.length === 2 && kinds.every((k) => k.endsWith(":true:true")), JSON.stringify({ kinds, dropped }));
  // This web view may have no WebP encoder (it answers PNG); the picture is then kept as read.
  const webp = await browser.execute(() => document.createElement("canvas").toDataURL("image/webp").startsWith("data:image/webp"));
  const expected = webp ? "photo:data:image/webp;base64" : "photo:data:image/jpeg;base64";
  check(`the large JPEG is stored ${webp ? "as WebP, being smaller" : "as read, the web view encoding no WebP"}`, kinds[1]?.startsWith(expected), JSON.stringify(kinds));
  const drawn = await waitFor(() => browser.execute(() => [...document.querySelectorAll(".kestry-image-picture")].every((img) => img.complete && img.naturalWidth > 0) && document.querySelectorAll(".kestry-image-picture").length === 2), 8000);
  check("both pictures are drawn", drawn);

  // Narrow the first figure (at the left, so that its right-hand handle moves with the
  // pointer), then drag that handle past the pane's edge.
  await onEditor(browser, "narrowFirstImage", "40%");
  const handle = await browser.execute(() => {
    const h = document.querySelector(".kestry-image-view .kestry-image-handle-e");
    const r = h?.getBoundingClientRect();
    return r && r.width > 0 ? { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2), edge: window.innerWidth - 3 } : null;
  });
  if (handle) {
    await browser
      .action("pointer")
      .move({ x: handle.x, y: handle.y, origin: "viewport" })
      .down()
      .move({ x: Math.min(handle.x + 100, handle.edge), y: handle.y, origin: "viewport", duration: 100 })
      .move({ x: handle.edge, y: handle.y, origin: "viewport", duration: 100 })
      .up()
      .perform();
  }
  const widened = (await docOf(browser, "Figures"))?.content.find((n) => n.type === "kestryImage");
  check("a handle dragged past the pane's edge gives 100%", widened?.attrs.width === "100%", JSON.stringify({ handle, width: widened?.attrs.width }));

  // With no figure selected, no toolbar covers the caption above it.
  await onEditor(browser, "cursorAtEnd");
  const caption = await browser.$(".kestry-image-view .kestry-image-caption-input");
  // Typing waits for the caret in the field, as a user's does: on a loaded machine the focus
  // the drag's end hands back to the editor can land after the click.
  const inCaption = () =>
    browser.execute(() => document.activeElement?.classList.contains("kestry-image-caption-input") ?? false);
  await caption.click();
  if (!(await waitFor(inCaption, 2000))) await caption.click();
  await waitFor(inCaption, 2000);
  await typeKeys(browser, "Figure one");
  const focused = await browser.execute(() => document.activeElement?.className ?? "");
  check("the caption field keeps the focus while typing", focused.includes("kestry-image-caption-input"), focused);
  mkdirSync(run.artifacts, { recursive: true });
  await browser.saveScreenshot(path.join(run.artifacts, "editor-nodes-figures.png"));
  await storedWith(browser, "Figures", "Figure one");
  await reload(browser, "Figures");
  const after = (await docOf(browser, "Figures"))?.content.filter((n) => n.type === "kestryImage");
  check("the caption and the width survive a reload", after?.[0]?.attrs.caption === "Figure one" && after?.[0]?.attrs.width === "100%", JSON.stringify(after?.map((f) => f.attrs.caption)));
}

async function mathSession(browser) {
  await openNote(browser, "Formulas");
  await clickBelowText(browser, "Formulas");
  await typeKeys(browser, "$$");
  const builder = await waitFor(
    () => browser.execute(() => document.querySelector(".kestry-math-builder textarea")?.value ?? null),
    3000,
  );
  check('"$$" on an empty line opens the builder with "E = mc^2"', builder === "E = mc^2", JSON.stringify(builder));
  await sleep(100);
  await browser.keys([CONTROL, ENTER]);
  const rendered = await waitFor(
    () => browser.execute(() => !document.querySelector(".kestry-math-builder") && Boolean(document.querySelector(".kestry-math-block .katex"))),
    3000,
  );
  check("Ctrl+Enter applies it and the formula is typeset", rendered);
  await clickBelowText(browser, "Formulas");
  await typeKeys(browser, "Inline $x^2$ here");
  const inline = (await docOf(browser, "Formulas"))?.content.flatMap((n) => n.content ?? []).find((n) => n.type === "mathInline");
  check('"$x^2$ " turns into an inline formula', inline?.attrs.latex === "x^2", JSON.stringify(inline));

  // Bad LaTeX in the block: the warning while editing, the text stored as written.
  await browser.execute(() => document.querySelector(".kestry-math-block .kestry-math-rendered")?.click());
  await waitFor(() => browser.execute(() => Boolean(document.querySelector(".kestry-math-builder textarea"))), 3000);
  await sleep(100);
  await browser.keys([CONTROL, "a"]);
  await typeKeys(browser, "\\frac{1}{");
  const warning = await waitFor(() => browser.execute(() => document.querySelector(".kestry-math-warning")?.textContent ?? null), 3000);
  check('bad LaTeX shows "LaTeX Warning: "', warning?.startsWith("LaTeX Warning: "), JSON.stringify(warning));
  await browser.keys([CONTROL, ENTER]);
  const stored = await storedWith(browser, "Formulas", "\\frac{1}{");
  check("both formulas are stored as written", !!stored && stored.includes("$$\n\\frac{1}{\n$$") && stored.includes("Inline $x^2$ here"), JSON.stringify(stored));
  mkdirSync(run.artifacts, { recursive: true });
  await browser.saveScreenshot(path.join(run.artifacts, "editor-nodes-formulas.png"));

  // The compact editor: a panel under the body below the card, which shows what is typed; a
  // press outside applies the edit.
  await browser.execute(() => localStorage.setItem("kestry_math_block_size", "small"));
  await browser.execute(() => document.querySelector(".kestry-math-block .kestry-math-rendered")?.click());
  await waitFor(() => browser.execute(() => Boolean(document.querySelector(".kestry-math-compact-layer textarea"))), 3000);
  await sleep(100);
  await browser.keys([CONTROL, "a"]);
  await typeKeys(browser, "a^2+b^2");
  await sleep(100);
  const compact = await browser.execute(() => {
    const layer = document.querySelector(".kestry-math-compact-layer");
    const block = document.querySelector(".kestry-math-block");
    const gap = layer && block ? Math.round(layer.getBoundingClientRect().top - block.getBoundingClientRect().bottom) : null;
    return { underBody: layer?.parentElement === document.body, inCard: !!block?.querySelector(".kestry-math-builder"), gap, live: block?.querySelector(".kestry-math-rendered annotation")?.textContent ?? null };
  });
  check("the compact editor is a panel under the body, 8 px below the card showing the typed formula", compact.underBody && !compact.inCard && compact.gap === 8 && compact.live === "a^2+b^2", JSON.stringify(compact));
  await browser.saveScreenshot(path.join(run.artifacts, "editor-nodes-compact-formula.png"));
  // the page's title is above the card, clear of the panel below it
  await (await browser.$('input[aria-label="Page title"]')).click();
  const applied = await storedWith(browser, "Formulas", "$$\na^2+b^2\n$$");
  const closed = await browser.execute(() => !document.querySelector(".kestry-math-compact-layer"));
  check("a press outside the panel applies the edit and closes it", !!applied && closed, JSON.stringify({ applied, closed }));
}

const viewButton = (view) => `[title="${view} (Drag to move or split)"], [data-kestry-title="${view} (Drag to move or split)"]`;

async function pressButton(browser, text) {
  const button = await browser.$(`//button[normalize-space(.)='${text}']`);
  if (!(await button.waitForExist({ timeout: 5000 }).catch(() => false))) return false;
  await button.click();
  return true;
}

// The note stays open in one pane while the Tracker, in the other, deletes the pill's task.
async function trackerDeletionSession(browser) {
  await (await browser.$('button[aria-label="Split Vertically"]')).click();
  await waitFor(() => browser.execute(() => document.querySelectorAll("[data-container-id]").length === 2), 5000);
  await (await browser.$(viewButton("Tracker"))).click();
  const tracker = await waitFor(() => browser.execute(() => Boolean(document.querySelector('[data-kestry-context="tracker"]'))), 5000);
  const listed = tracker && (await pressButton(browser, "List"));
  const row = `tr[data-kestry-task-id="${TASK_ID}"] button[aria-label="Delete task"]`;
  // the row's delete button is drawn only while the row is hovered
  const asked = listed && (await waitFor(() => browser.execute((row) => {
    const button = document.querySelector(row);
    button?.click();
    return button ? true : null;
  }, row), 5000));
  const confirmed = asked && (await pressButton(browser, "Delete"));
  check("the Tracker beside the note deletes the task", !!confirmed && !!(await waitFor(() => (taskColumn(TASK_ID, "id") === "" ? true : null), 5000)), JSON.stringify({ tracker, listed, asked, confirmed }));
  const stored = await storedWith(browser, "Tasks", "Call New title today");
  check("the note keeps the deleted task's title as text in place of its pill", !!stored && !stored.includes(TASK_ID), JSON.stringify(stored));
  await browser.saveScreenshot(path.join(run.artifacts, "editor-nodes-deleted-task.png"));
}

async function entitySession(browser) {
  await openNote(browser, "Tasks");
  const pill = await waitFor(() => browser.$(".kestry-inline-entity .kestry-entity-title"), 5000);
  check("the task shows as a pill with its title", (await pill.getText()) === "Old title");
  await browser.execute(() => document.querySelector(".kestry-inline-entity").dispatchEvent(new MouseEvent("dblclick", { bubbles: true, cancelable: true })));
  const input = await waitFor(async () => {
    const field = await browser.$(".kestry-inline-entity .kestry-entity-title-input");
    return (await field.isExisting()) ? field : null;
  }, 3000);
  check("a double click opens the pill's edit form", !!input);
  await browser.execute(() => document.querySelector(".kestry-inline-entity .kestry-entity-title-input")?.select());
  await typeKeys(browser, `New title${ENTER}`);
  const renamed = await waitFor(() => (taskColumn(TASK_ID, "title") === "New title" ? true : null), 5000);
  check("the rename reaches the planner", !!renamed, taskColumn(TASK_ID, "title"));
  check("status and description stay", taskColumn(TASK_ID, "status") === "In Progress" && taskColumn(TASK_ID, "description") === "Keep me", `${taskColumn(TASK_ID, "status")} / ${taskColumn(TASK_ID, "description")}`);

  await browser.execute(() => document.querySelector(".kestry-inline-entity .kestry-entity-check")?.click());
  const done = await waitFor(() => (taskColumn(TASK_ID, "status") === "Done" ? true : null), 5000);
  check('the checkbox makes the task "Done"', !!done, taskColumn(TASK_ID, "status"));
  const card = await browser.execute(() => {
    document.querySelector(".kestry-inline-entity").dispatchEvent(new PointerEvent("pointerenter"));
    return document.querySelector(".kestry-entity-hover-card .kestry-hover-status")?.textContent ?? null;
  });
  check('and the hover card says "Done"', card === "Done", JSON.stringify(card));

  // A shortcode task typed by hand is a shell until it is committed; it is created once.
  const before = taskCount();
  await clickBelowText(browser, "Tasks");
  await onEditor(browser, "append", "\n\n::task[Draft report]");
  await browser.execute(() => {
    const pills = [...document.querySelectorAll(".kestry-inline-entity, .kestry-block-entity")];
    pills.at(-1).dispatchEvent(new MouseEvent("dblclick", { bubbles: true, cancelable: true }));
  });
  await waitFor(() => browser.execute(() => Boolean(document.activeElement?.classList.contains("kestry-entity-title-input"))), 3000);
  await typeKeys(browser, ENTER);
  const made = await waitFor(() => (taskCount() === before + 1 ? true : null), 5000);
  check('a committed "::task[Draft report]" makes one task', !!made && sqliteColumn(run, "SELECT title FROM tasks").includes("Draft report"), String(taskCount()));
  await storedWith(browser, "Tasks", 'data-forward-shell="false"');
  await reload(browser, "Tasks");
  await sleep(1500);
  check("a reload adds none", taskCount() === before + 1, String(taskCount()));
  await browser.saveScreenshot(path.join(run.artifacts, "editor-nodes-tasks.png"));
  await trackerDeletionSession(browser);
  const status = await closeThroughPage(run, browser);
  check("appClose ends the program with status 0", status === "0", `status '${status}'`);
}

await runProgramSuite(
  run,
  async (port) => {
    await programSession(run, port, async function nodes(browser) {
      await columnsSession(browser);
      await imagesSession(browser);
      await mathSession(browser);
      await entitySession(browser);
    });
  },
  {
    fixture: [
      { cmd: "create_note", args: { relativePath: "Columns", isFolder: false } },
      { cmd: "create_note", args: { relativePath: "Figures", isFolder: false } },
      { cmd: "create_note", args: { relativePath: "Formulas", isFolder: false } },
      { cmd: "create_note", args: { relativePath: "Tasks", isFolder: false } },
      { cmd: "save_note", args: { relativePath: "Tasks", content: PILL } },
      { cmd: "create_scoped_task", args: { task: { id: TASK_ID, title: "Old title", status: "in_progress", description: "Keep me", nodeId: "Tasks" } } },
    ],
  },
);
