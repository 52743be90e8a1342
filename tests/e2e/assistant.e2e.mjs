// End-to-end test of the assistant in the real program with the real front end, found by the
// texts the user sees. First session, without model files: the tools panel holds no Oskel chat
// (the panel places it only once the model is installed). Second session, with sparse model
// files of the catalogue's sizes: "create a task for Budget review" shows the reasoning mark,
// the streamed reply and a plan card listing its operation; "Retry" sends the prompt again,
// "Add Task" creates the task (then in `get_scoped_tasks`), "Dismiss" leaves "Plan dismissed";
// "@Alp" lists Alpha and Enter adds its chip (the picker offers the pages opened in the
// session); Manual Scope with a folder ticked is the next prompt's operating scope in the
// console; Toval rewrites two items of a five-item list, streamed, and Cancel leaves the page
// as stored while Confirm stores the reply; after a reply, Enter with a changed instruction
// regenerates with it and Enter with the same one confirms; the gutter bar runs beside the
// items, clear of the block handle. The program's output holds none of the prompts or page
// texts. Screenshots in light and dark. Prints one line per check and ends with "N passed,
// N failed".
import { mkdirSync, openSync, closeSync, ftruncateSync, writeSync } from "node:fs";
import path from "node:path";
import { check, sleep, waitFor } from "./harness.mjs";
import { ENTER, editorOf, typeKeys } from "./page_editor.mjs";
import { clickRow, closeThroughPage, invokeHeadless, mainScreen, programRun, programSession, runProgramSuite, showTheme, storedContent } from "./program.mjs";

const run = programRun("kestry-assistant-e2e-", "assistant");
const TASK_PROMPT = "create a task for Budget review";
const SCOPE_PROMPT = "summarise what the plans folder says";
const TOVAL_PROMPT = "Fix grammar";
// The engine writes what follows "replace with" as it is: a reply that shows which prompt ran.
const NEW_ITEM = "Pick up the parcels";
const REPLACE_PROMPT = `replace with - ${NEW_ITEM}`;
const ITEMS = ["Buy milk today", "she go to market yesterday", "they was late again", "Call the plumber", "Water the ferns"];
const LIST = ["# Chores", "", ...ITEMS.map((item) => `- ${item}`), ""].join("\n");
const PLAN_TEXT = "Quarterly figures for the harbour project";

// The catalogue's files and sizes, as the model slots look for them.
const MODELS = [
  ["gemma-4-12B-it-Q5_K_M.gguf", 8774965728],
  ["google_gemma-3-4b-it-Q5_K_M.gguf", 2829562272],
];
function sparseModels() {
  const folder = path.join(run.env.LOCALAPPDATA, "kestry", "models");
  mkdirSync(folder, { recursive: true });
  for (const [name, size] of MODELS) {
    const fd = openSync(path.join(folder, name), "w");
    writeSync(fd, "GGUF");
    ftruncateSync(fd, size);
    closeSync(fd);
  }
}

const shot = async (browser, name) => {
  mkdirSync(run.artifacts, { recursive: true });
  await sleep(300);
  await browser.saveScreenshot(path.join(run.artifacts, `assistant-${name}.png`)).catch(() => {});
};
const bodyText = (browser) => browser.execute(() => document.body.innerText);
const chatText = (browser) => browser.execute(() => document.querySelector("[data-kestry-oskel-panel]")?.innerText ?? "");

const clickButton = (browser, label, within = "body") =>
  browser.execute(
    (label, within) => {
      const buttons = [...(document.querySelector(within)?.querySelectorAll("button") ?? [])];
      const button = buttons.reverse().find((b) => b.textContent.trim() === label || b.getAttribute("aria-label") === label);
      button?.click();
      return Boolean(button);
    },
    label,
    within,
  );

// The stored layout may have the panel open already; the shortcut toggles it.
async function openToolsPanel(browser) {
  const open = () => browser.execute(() => Boolean(document.querySelector('aside[data-sidebar="tools"]')));
  return waitFor(async () => {
    if (await open()) return true;
    await browser.keys(["Control", "/"]);
    return waitFor(open, 1500);
  }, 8000);
}

async function openPage(browser, name) {
  await waitFor(() => clickRow(browser, name), 8000);
  return waitFor(async () => Boolean(await editorOf(browser, name)), 8000);
}

async function focusChatInput(browser) {
  return waitFor(
    () => browser.execute(() => {
      const field = document.querySelector('[data-kestry-oskel-panel] textarea[placeholder="Use @ to attach pages"]');
      field?.focus();
      return Boolean(field) && document.activeElement === field;
    }),
    8000,
  );
}

// Sends `prompt` through the chat's field and follows the reply: what was seen while it
// streamed and the panel's text once it ended.
async function sendPrompt(browser, prompt) {
  await focusChatInput(browser);
  // The mark shows only until the first piece arrives, which may be sooner than a poll.
  await browser.execute(() => {
    window.__kestryReasoningSeen = false;
    const panel = document.querySelector("[data-kestry-oskel-panel]");
    const observer = new MutationObserver(() => {
      if (panel.querySelector("[data-kestry-chat-streaming]")?.textContent.includes("Oskel is reasoning...")) {
        window.__kestryReasoningSeen = true;
        observer.disconnect();
      }
    });
    observer.observe(panel, { childList: true, subtree: true, characterData: true });
  });
  await typeKeys(browser, prompt + ENTER);
  const seen = { reasoning: false, pieces: new Set() };
  const ended = await waitFor(
    async () => {
      const state = await browser.execute(() => {
        const bubble = document.querySelector("[data-kestry-chat-streaming]");
        return { streaming: Boolean(bubble), text: bubble?.innerText ?? "" };
      });
      if (state.text.includes("Oskel is reasoning...")) seen.reasoning = true;
      else if (state.text) seen.pieces.add(state.text);
      return !state.streaming && (seen.reasoning || seen.pieces.size > 0);
    },
    30000,
    40,
  );
  seen.reasoning ||= await browser.execute(() => window.__kestryReasoningSeen);
  return { ended, ...seen, text: await chatText(browser) };
}

const planCards = (browser) =>
  browser.execute(() =>
    [...document.querySelectorAll('[data-kestry-oskel-panel] [aria-label="Proposed Action Plan"]')].map((card) => ({
      text: card.innerText,
      operations: [...card.querySelectorAll('[aria-label="Operations"] li')].map((li) => li.textContent.trim()),
    })),
  );

// ---- Without model files ----

async function withoutModels(browser) {
  check("the main screen shows", Boolean(await mainScreen(browser)));
  check("the tools panel opens", await openToolsPanel(browser));
  const widgets = await browser.execute(() => [...document.querySelectorAll("[data-tool-key]")].map((w) => w.dataset.toolKey));
  check("without model files the panel holds no Oskel chat", widgets.length > 0 && !widgets.includes("oskel"), JSON.stringify(widgets));
  check("the program ends through its close button", (await closeThroughPage(run, browser)) === "0");
}

// ---- With sparse model files ----

async function oskelPlans(browser) {
  const first = await sendPrompt(browser, TASK_PROMPT);
  const streamed = [...first.pieces];
  check('a prompt shows "Oskel is reasoning..." first', first.reasoning, JSON.stringify(streamed.slice(0, 3)));
  check("then the reply streams in piece by piece", first.ended && streamed.length >= 2, JSON.stringify(streamed.slice(0, 3)));
  const cards = await planCards(browser);
  const card = cards[cards.length - 1];
  check("the reply ends in a plan card", cards.length === 1 && card.text.includes("Proposed Action Plan"), first.text.slice(-600));
  check("the card lists its operation with the task's title", card?.operations.includes('Create task "Budget review"'), JSON.stringify(card));
  check("the reply's JSON block is not shown as text", !first.text.includes('"tool"'), first.text.slice(-600));
  await shot(browser, "plan-light");
  await showTheme(browser, "dark");
  await shot(browser, "plan-dark");
  await showTheme(browser, "light");

  // Retry sends the prompt again: the earlier copy stays, the reply is replaced.
  await clickButton(browser, "Retry", '[aria-label="Proposed Action Plan"]');
  const again = await waitFor(async () => {
    const text = await chatText(browser);
    const streaming = await browser.$("[data-kestry-chat-streaming]").isExisting();
    return !streaming && text.split(TASK_PROMPT).length - 1 === 2 && (await planCards(browser)).length === 1 ? text : null;
  }, 30000, 100);
  check('"Retry" shows the prompt twice and one new plan card', Boolean(again), (await chatText(browser)).slice(-600));

  await clickButton(browser, "Add Task", '[aria-label="Proposed Action Plan"]');
  const created = await waitFor(async () => (await chatText(browser)).includes("Created task in scope"), 8000);
  check('"Add Task" gives "Created task in scope"', created, (await chatText(browser)).slice(-400));

  await sendPrompt(browser, TASK_PROMPT);
  await clickButton(browser, "Dismiss", '[aria-label="Proposed Action Plan"]');
  const dismissed = await waitFor(async () => (await chatText(browser)).includes("Plan dismissed") && (await planCards(browser)).length === 0, 5000);
  check('"Dismiss" replaces the card with "Plan dismissed"', dismissed, (await chatText(browser)).slice(-400));
}

// The picker offers the pages the session has opened, so Alpha is opened first.
async function mentionChip(browser) {
  check("the Alpha page opens", await openPage(browser, "Alpha"));
  await focusChatInput(browser);
  await typeKeys(browser, "@Alp");
  const rows = await waitFor(
    () => browser.execute(() => {
      const panel = document.querySelector("[data-kestry-oskel-panel]");
      const picker = panel?.querySelector('[role="listbox"][aria-label="Mention a page"]');
      return picker ? picker.innerText : null;
    }),
    5000,
  );
  check('"@Alp" lists Alpha', (rows ?? "").includes("Alpha"), rows ?? (await chatText(browser)).slice(-300));
  await typeKeys(browser, ENTER);
  const chip = await waitFor(() => browser.execute(() => [...document.querySelectorAll("[data-kestry-oskel-panel] header span")].some((s) => s.textContent.trim() === "@Alpha")), 5000);
  const field = await browser.execute(() => document.querySelector("[data-kestry-oskel-panel] textarea")?.value);
  check("Enter adds the Alpha chip and the mention to the field", chip && field.startsWith("@Alpha"), JSON.stringify(field));
  await browser.execute(() => {
    const area = document.querySelector("[data-kestry-oskel-panel] textarea");
    area.value = "";
    area.dispatchEvent(new Event("input", { bubbles: true }));
  });
  await shot(browser, "mention");
}

async function manualScope(browser) {
  await browser.execute(() => document.querySelector("[data-kestry-scope-button]")?.click());
  await waitFor(() => browser.execute(() => document.body.innerText.includes("Manual Scope")), 5000);
  await browser.execute(() => [...document.querySelectorAll('[role="button"]')].find((b) => b.textContent.includes("Manual Scope"))?.click());
  const ticked = await waitFor(
    () => browser.execute(() => {
      const row = [...document.querySelectorAll("[data-kestry-scope-node]")].find((r) => r.textContent.trim().startsWith("Plans"));
      row?.click();
      return Boolean(row);
    }),
    5000,
  );
  const label = await waitFor(async () => {
    const text = await browser.execute(() => document.querySelector("[data-kestry-scope-button]")?.textContent.trim() ?? "");
    return /^Manual \(\d+ items?\)$/.test(text) && text !== "Manual (0 items)" ? text : null;
  }, 5000);
  const shown = await browser.execute(() => document.querySelector("[data-kestry-scope-button]")?.textContent.trim());
  const rows = await browser.execute(() => [...document.querySelectorAll("[data-kestry-scope-node]")].map((r) => `${r.dataset.kestryScopeNode}=${r.textContent.trim()}`));
  check('a ticked folder makes the scope read "Manual (n items)"', ticked && Boolean(label), `${ticked} ${shown} ${JSON.stringify(rows)}`);
  await shot(browser, "scope");
  await browser.keys(["Escape"]);
  await browser.execute(() => document.querySelector("[data-kestry-oskel-panel] textarea")?.focus());
  const before = run.read(".stdout").length;
  const reply = await sendPrompt(browser, SCOPE_PROMPT);
  const banner = await waitFor(() => run.read(".stdout").slice(before).match(/Operating Scope: +"([^"]*)"/)?.[1], 5000);
  check("the next prompt's console banner names that scope", reply.ended && banner === label, `${banner} / ${label}`);
}

// ---- Toval ----

const listItems = (browser) =>
  browser.execute(() => {
    const editor = document.querySelector(".ProseMirror")?.editor;
    const items = [];
    editor?.state.doc.descendants((node) => {
      if (node.type.name === "listItem") items.push(node.textContent);
      return node.type.name !== "listItem";
    });
    return items;
  });

// Selects the text of the second and third list items.
const selectMiddleItems = (browser) =>
  browser.execute(() => {
    const editor = document.querySelector(".ProseMirror")?.editor;
    const spans = [];
    editor?.state.doc.descendants((node, pos) => {
      if (node.type.name === "listItem") spans.push({ from: pos + 2, to: pos + node.nodeSize - 2 });
      return node.type.name !== "listItem";
    });
    if (spans.length < 3) return false;
    editor.chain().focus().setTextSelection({ from: spans[1].from, to: spans[2].to }).run();
    return true;
  });

// Hovers the list so the block handle shows, then measures Toval's gutter bar against the
// marked items and the handle's grip (window coordinates).
const gutterBeside = (browser) =>
  browser.execute(() => {
    const item = document.querySelectorAll(".ProseMirror li")[1];
    const box = item?.getBoundingClientRect();
    if (box) item.dispatchEvent(new MouseEvent("mousemove", { bubbles: true, clientX: box.left + 4, clientY: box.top + 4 }));
    const bar = document.querySelector("[data-kestry-toval-gutter]");
    const marked = [...document.querySelectorAll(".toval-selected-gutter-block")].map((el) => el.getBoundingClientRect());
    const rect = (el) => {
      const r = el?.getBoundingClientRect();
      // a hidden element measures nothing
      return r && r.width > 0 ? { top: r.top, bottom: r.bottom, left: r.left, right: r.right } : null;
    };
    return {
      shown: Boolean(bar?.classList.contains("is-shown")),
      bar: rect(bar),
      grip: rect(document.querySelector(".kestry-block-grip")),
      content: rect(document.querySelector(".ProseMirror")),
      first: marked[0]?.top,
      last: marked[marked.length - 1]?.bottom,
      marked: marked.length,
    };
  });

const tovalBox = (browser) => browser.execute(() => document.querySelector('[aria-label="Toval"]')?.innerText ?? null);

async function tovalRun(browser) {
  check("the selection covers the second and third items", await selectMiddleItems(browser));
  await browser.keys(["Control", "k"]);
  const box = await browser.$('[aria-label="Toval"] input, [aria-label="Toval"] textarea');
  check("Ctrl+K opens Toval's prompt box", await box.waitForExist({ timeout: 5000 }).catch(() => false));
  await box.click();
  await watchWriting(browser);
  await typeKeys(browser, TOVAL_PROMPT + ENTER);
  return tovalReply(browser);
}

// Records in the page every state of the list while the box reads "Writing to page...": a
// poll from here misses a reply that streams in between two polls on a busy machine.
const watchWriting = (browser) =>
  browser.execute(() => {
    window.__kestryTovalObserver?.disconnect();
    const seen = (window.__kestryTovalStates = new Set());
    const record = () => {
      if (!document.querySelector('[aria-label="Toval"]')?.textContent.includes("Writing to page...")) return;
      const items = [];
      document.querySelector(".ProseMirror")?.editor?.state.doc.descendants((node) => {
        if (node.type.name === "listItem") items.push(node.textContent);
        return node.type.name !== "listItem";
      });
      seen.add(JSON.stringify(items));
    };
    window.__kestryTovalObserver = new MutationObserver(record);
    window.__kestryTovalObserver.observe(document.body, { childList: true, subtree: true, characterData: true });
  });

// Follows a reply that `watchWriting` watches until "Toval generated": how many states of the
// list it streamed through, and the list at the end.
async function tovalReply(browser) {
  const done = await waitFor(async () => ((await tovalBox(browser)) ?? "").includes("Toval generated"), 30000, 40);
  const distinct = await browser.execute(() => {
    window.__kestryTovalObserver?.disconnect();
    return window.__kestryTovalStates?.size ?? 0;
  });
  return { done, distinct, wrote: distinct > 0, after: await listItems(browser) };
}

// After a reply, Enter with a new instruction regenerates with it; Enter with the same one confirms.
async function tovalEnterKeys(browser, stored) {
  const first = await tovalRun(browser);
  const box = await browser.$('[aria-label="Toval"] input');
  await box.click();
  await browser.keys(["Control", "a"]);
  await watchWriting(browser);
  await typeKeys(browser, REPLACE_PROMPT + ENTER);
  const again = await tovalReply(browser);
  const replaced = [ITEMS[0], NEW_ITEM, ...ITEMS.slice(3)];
  check(
    "after a reply, Enter with a new instruction regenerates with it",
    first.done && again.done && again.wrote && JSON.stringify(again.after) === JSON.stringify(replaced),
    JSON.stringify(again.after),
  );
  const before = storedContent(run, "Chores");
  check("the regenerated text is not stored before it is confirmed", before === stored, JSON.stringify(before));
  await typeKeys(browser, ENTER);
  const closed = await waitFor(async () => (await tovalBox(browser)) === null, 5000);
  const saved = await waitFor(() => {
    const text = storedContent(run, "Chores") ?? "";
    return text.includes(`- ${ITEMS[0]}\n- ${NEW_ITEM}\n- ${ITEMS[3]}\n`) ? text : null;
  }, 8000);
  check("Enter with the same instruction confirms and stores the reply", closed && Boolean(saved), JSON.stringify(storedContent(run, "Chores")));
  return saved;
}

async function tovalWriter(browser) {
  check("the list page opens", await openPage(browser, "Chores"));
  const stored = storedContent(run, "Chores");
  const first = await tovalRun(browser);
  check("Toval streams its reply into the page", first.done && first.distinct >= 2, `${first.distinct} states`);
  // The engine's grammar pass gives list lines back as they were: the stream shows that the
  // two items were written over, the end state that nothing else moved.
  check("the reply takes the two items' place and the other three stay", JSON.stringify(first.after) === JSON.stringify(ITEMS), JSON.stringify(first.after));
  await sleep(500);
  const g = await gutterBeside(browser);
  await sleep(200);
  const grip = (await gutterBeside(browser)).grip;
  check(
    "the gutter bar runs beside the two items, clear of the text and of the block handle's grip",
    g.shown && g.marked === 2 && g.bar && Math.abs(g.bar.top - (g.first - 2)) <= 1 && Math.abs(g.bar.bottom - (g.last + 2)) <= 1 &&
      g.bar.right <= g.content.left && Boolean(grip) && grip.right <= g.bar.left,
    JSON.stringify({ ...g, grip }),
  );
  await shot(browser, "toval-light");
  await showTheme(browser, "dark");
  await shot(browser, "toval-dark");
  await showTheme(browser, "light");

  await clickButton(browser, "Cancel", '[aria-label="Toval"]');
  const restored = await waitFor(async () => JSON.stringify(await listItems(browser)) === JSON.stringify(ITEMS), 5000);
  await sleep(1500);
  check("Cancel restores the items and leaves the stored page byte-identical", restored && storedContent(run, "Chores") === stored, JSON.stringify(await listItems(browser)));
  check("the gutter bar goes with the prompt", !(await gutterBeside(browser)).shown);

  const second = await tovalRun(browser);
  await clickButton(browser, "Confirm", '[aria-label="Toval"]');
  const closed = await waitFor(async () => (await tovalBox(browser)) === null, 5000);
  const saved = await waitFor(() => {
    const text = storedContent(run, "Chores") ?? "";
    return text !== stored && text.includes(second.after[1]) ? text : null;
  }, 8000);
  check("Confirm closes the box and stores the reply", second.done && closed && Boolean(saved), JSON.stringify([stored, storedContent(run, "Chores")]));
  // A page that ends in a list keeps the editor's trailing paragraph once edited.
  check("the stored list keeps its five items in order", ITEMS.every((item, i) => saved?.includes(`- ${item}\n${i < 4 ? `- ${ITEMS[i + 1]}` : ""}`)), JSON.stringify(saved));
  return tovalEnterKeys(browser, saved);
}

async function withModels(browser) {
  check("the main screen shows with sparse model files", Boolean(await mainScreen(browser)));
  check("the tools panel opens", await openToolsPanel(browser));
  check("the list page opens", await openPage(browser, "Chores"));
  check("the panel holds the Oskel chat", Boolean(await focusChatInput(browser)));
  await oskelPlans(browser);
  await mentionChip(browser);
  await manualScope(browser);
  const saved = await tovalWriter(browser);
  check("the program ends through its close button", (await closeThroughPage(run, browser)) === "0");
  return saved;
}

let saved = null;
await runProgramSuite(
  run,
  async (port) => {
    await programSession(run, port, withoutModels);
    sparseModels();
    await programSession(run, port, async function withSparseModels(browser) {
      saved = await withModels(browser);
    });
    const read = invokeHeadless(run, [
      { cmd: "get_scoped_tasks", args: { scopeNodeId: null } },
      { cmd: "read_note", args: { relativePath: "Chores" } },
    ]);
    const tasks = read.ok ? read.answers[0].value : [];
    check("the approved task is in get_scoped_tasks, once", tasks.filter((t) => t.title === "Budget review").length === 1, JSON.stringify(tasks).slice(0, 400));
    const note = read.ok ? read.answers[1].value : null;
    const content = typeof note === "string" ? note : note?.content;
    check("read_note gives the confirmed reply", Boolean(saved) && content === saved, JSON.stringify(note).slice(0, 300));
    const output = run.read(".stdout") + run.read(".stderr");
    const leaked = [TASK_PROMPT, "Budget review", SCOPE_PROMPT, TOVAL_PROMPT, REPLACE_PROMPT, NEW_ITEM, ...ITEMS, PLAN_TEXT].filter((text) => output.includes(text));
    check("the program's output holds none of the prompts or page texts", leaked.length === 0, JSON.stringify(leaked));
  },
  {
    fixture: [
      { cmd: "create_note", args: { relativePath: "Alpha", isFolder: false } },
      { cmd: "create_note", args: { relativePath: "Plans", isFolder: true } },
      { cmd: "create_note", args: { relativePath: "Plans/Harbour", isFolder: false } },
      { cmd: "save_note", args: { relativePath: "Plans/Harbour", content: `# Harbour\n\n${PLAN_TEXT}\n` } },
      { cmd: "create_note", args: { relativePath: "Plans/Roadmap", isFolder: false } },
      { cmd: "create_note", args: { relativePath: "Chores", isFolder: false } },
      { cmd: "save_note", args: { relativePath: "Chores", content: LIST } },
    ],
  },
);
