// End-to-end test of the planner views in the real program with the real front end: a task
// created from the Tracker, moved between columns by drag and drop, given subtasks, its
// description written and cleared in its details; a drop on "Overdue" sending nothing, a drop
// on "Today" storing a bare day, a refused change putting the card back with the failure
// shown; the task found through the omnisearch; everything as left after a restart and in the
// native side's own list; an event created on a chosen day of the calendar, hidden and shown
// with its calendar, found through the omnisearch and kept across a restart; and, in a session under Australia/Sydney, a task due at 23:00 UTC
// under its local day in the board, the calendar and the details dialog. Screens are shot in
// both themes. Prints one line per check and ends with "N passed, N failed".
import { spawn } from "node:child_process";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { check, sleep, startDriver, waitFor } from "./harness.mjs";
import { ENTER, typeKeys } from "./page_editor.mjs";
import {
  closeThroughPage,
  invokeHeadless,
  mainScreen,
  programRun,
  programSession,
  runProgramSuite,
  showTheme,
  sqliteColumn,
  titled,
} from "./program.mjs";

const run = programRun("kestry-planner-e2e-", "plans");
const TITLE = "Write the quarterly report";
const ZONE = "Australia/Sydney";
// 23:00 UTC on today's UTC day: the next day in Sydney, whose first ten characters name the day before.
const LATE = `${new Date().toISOString().slice(0, 10)}T23:00:00Z`;
const sydneyKey = (instant) => new Intl.DateTimeFormat("en-CA", { timeZone: ZONE }).format(instant);

async function shot(browser, name) {
  await sleep(400);
  await browser.saveScreenshot(path.join(run.artifacts, `planner-${name}.png`));
}

async function bothThemes(browser, name) {
  for (const theme of ["light", "dark"]) {
    await showTheme(browser, theme);
    await shot(browser, `${name}-${theme}`);
  }
  await showTheme(browser, "light");
}

const viewButton = (view) => `[title="${view} (Drag to move or split)"], [data-kestry-title="${view} (Drag to move or split)"]`;

async function pressButton(browser, text, within = "") {
  const button = await browser.$(`${within}//button[normalize-space(.)='${text}']`);
  if (!(await button.waitForExist({ timeout: 5000 }).catch(() => false))) return false;
  await button.click();
  return true;
}

async function choose(browser, selectTitle, option) {
  const select = await browser.$(`button[title^="${selectTitle}: "]`);
  if (!(await select.waitForExist({ timeout: 5000 }).catch(() => false))) return false;
  await select.click();
  return pressButton(browser, option, "//*[@role='listbox']");
}

// Holds the database's write lock for `ms` from another process, longer than the program's
// busy wait, so that the program's next write is refused. Answers when the lock is taken.
function lockDatabase(ms) {
  const holder = spawn("sqlite3", [run.database], { stdio: ["pipe", "ignore", "ignore"] });
  holder.stdin.write("BEGIN IMMEDIATE;\n");
  const released = new Promise((resolve) => {
    setTimeout(() => holder.stdin.end("ROLLBACK;\n"), ms);
    holder.on("exit", resolve);
  });
  return { taken: sleep(500), released };
}

// A card as the page shows it: the column it is in and whether it is drawn overdue.
const cardOf = (browser, title) =>
  browser.execute((title) => {
    const card = [...document.querySelectorAll(".kestry-task-card")].find((c) => c.textContent.includes(title));
    return card ? { id: card.dataset.kestryTaskId, column: card.closest("[data-kestry-column]").dataset.kestryColumn, overdue: card.dataset.overdue } : null;
  }, title);

// Drags the card onto a column the way the web view's drag and drop delivers it.
const dragCard = (browser, id, column) =>
  browser.execute(
    (id, column) => {
      const card = document.querySelector(`.kestry-task-card[data-kestry-task-id="${CSS.escape(id)}"]`);
      const target = document.querySelector(`[data-kestry-column="${CSS.escape(column)}"]`);
      if (!card || !target) return false;
      const data = new DataTransfer();
      card.dispatchEvent(new DragEvent("dragstart", { bubbles: true, dataTransfer: data }));
      target.dispatchEvent(new DragEvent("dragover", { bubbles: true, cancelable: true, dataTransfer: data }));
      target.dispatchEvent(new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: data }));
      card.dispatchEvent(new DragEvent("dragend", { bubbles: true, dataTransfer: data }));
      return true;
    },
    id,
    column,
  );

const stored = (id, column) => sqliteColumn(run, `SELECT ${column} FROM tasks WHERE id = '${id}'`)[0] ?? "";
const localKey = (browser) => browser.execute(() => {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
});

const showLayout = async (browser, layout) => (await browser.$(`button[aria-label="${layout}"]`)).click();

// A view by its button; a second click when the first met the bar while it was still moving.
async function openView(browser, view, context) {
  const shown = () => browser.execute((context) => Boolean(document.querySelector(`[data-kestry-context="${context}"]`)), context);
  for (let attempt = 0; attempt < 2; attempt += 1) {
    await (await browser.$(viewButton(view))).click();
    if (await waitFor(shown, 5000)) return true;
  }
  return false;
}
const openTracker = (browser) => openView(browser, "Tracker", "tracker");

let taskId = "";

async function firstSession(browser) {
  check("the main screen appears", await mainScreen(browser));
  mkdirSync(run.artifacts, { recursive: true });
  check("the Tracker opens", await openTracker(browser));

  await pressButton(browser, "Add Task");
  await waitFor(() => browser.execute(() => document.activeElement?.placeholder === "e.g., Implement OAuth authentication flow"), 5000);
  await typeKeys(browser, TITLE);
  await bothThemes(browser, "new-task");
  await pressButton(browser, "Create Task");
  const card = await waitFor(() => cardOf(browser, TITLE), 8000);
  taskId = card?.id ?? "";
  check('a task created from the Tracker is a card under "To Do" and a row of the workspace', card?.column === "To Do" && stored(taskId, "title") === TITLE, JSON.stringify(card));

  await dragCard(browser, taskId, "In Progress");
  const moved = await waitFor(async () => (await cardOf(browser, TITLE))?.column === "In Progress" && stored(taskId, "status") === "In Progress", 5000);
  check('dragged onto "In Progress", the card moves there and its status is stored', moved, stored(taskId, "status"));
  await bothThemes(browser, "board");

  await choose(browser, "Group By", "Due Date");
  await waitFor(async () => (await cardOf(browser, TITLE))?.column === "nodate", 5000);
  await dragCard(browser, taskId, "overdue");
  await sleep(800);
  const stayed = (await cardOf(browser, TITLE))?.column === "nodate";
  check('a drop on "Overdue" stores nothing and leaves the card where it was', stayed && stored(taskId, "due_date") === "", stored(taskId, "due_date"));

  await dragCard(browser, taskId, "today");
  const today = await localKey(browser);
  const dated = await waitFor(() => stored(taskId, "due_date") === today, 5000);
  const onToday = await cardOf(browser, TITLE);
  check('a card dropped on "Today" stores the bare day, so it is not drawn overdue', dated && onToday?.column === "today" && onToday.overdue === "false", `${stored(taskId, "due_date")} ${JSON.stringify(onToday)}`);

  const lock = lockDatabase(7000);
  await lock.taken;
  await dragCard(browser, taskId, "tomorrow");
  const back = await waitFor(async () => (await cardOf(browser, TITLE))?.column === "today", 12000);
  await lock.released;
  const alert = await browser.execute(() => document.querySelector('[data-kestry-context="tracker"] [role="alert"]')?.textContent.trim() ?? "");
  await bothThemes(browser, "refused-move");
  check("a refused move puts the card back and shows the failure", back && alert.length > 0 && stored(taskId, "due_date") === today, JSON.stringify([back, alert, stored(taskId, "due_date")]));

  await pressButton(browser, "List");
  await (await browser.$(`tr[data-kestry-task-id="${taskId}"] button[aria-label="Expand subtasks"]`)).click();
  for (const sub of ["Gather the figures", "Draft the summary"]) {
    const field = await browser.$('input[placeholder="Add subtask title and press Enter..."]');
    await field.click();
    await typeKeys(browser, `${sub}${ENTER}`);
    await waitFor(() => browser.execute((sub) => [...document.querySelectorAll('input[aria-label="Subtask title"]')].some((i) => i.value === sub), sub), 5000);
  }
  const subtasks = sqliteColumn(run, `SELECT title FROM subtasks WHERE task_id = '${taskId}' ORDER BY title`);
  check("two subtasks added in the list are stored under the task", JSON.stringify(subtasks) === JSON.stringify(["Draft the summary", "Gather the figures"]), JSON.stringify(subtasks));
  await bothThemes(browser, "list");

  await pressButton(browser, TITLE);
  const description = await browser.$('textarea[aria-label="Description"]');
  await description.waitForExist({ timeout: 8000 });
  await description.click();
  await typeKeys(browser, "Numbers from finance");
  await (await browser.$('input[aria-label="Task title"]')).click();
  const written = await waitFor(() => stored(taskId, "description") === "Numbers from finance", 5000);
  await bothThemes(browser, "details");
  await description.click();
  await browser.execute(() => {
    const area = document.querySelector('textarea[aria-label="Description"]');
    area.select();
  });
  await browser.keys(["Backspace"]);
  await pressButton(browser, "Done");
  const cleared = await waitFor(() => stored(taskId, "description") === "", 5000);
  check("a description written in the details is stored, and clearing it clears it", written && cleared, JSON.stringify(stored(taskId, "description")));

  await (await browser.$(titled("Search Workspace (Ctrl+L)"))).click();
  await waitFor(() => browser.execute(() => document.activeElement?.closest('[aria-label="Omnisearch Command Palette"]') !== null), 5000);
  await typeKeys(browser, "quarterly");
  const found = await waitFor(
    () =>
      browser.execute((title) => {
        const rows = [...document.querySelectorAll('#omnisearch-results-list [role="option"]')];
        return rows.length === 1 && rows[0].dataset.kestryKind === "task" && rows[0].textContent.includes(title);
      }, TITLE),
    5000,
  );
  await bothThemes(browser, "omnisearch");
  check("the omnisearch finds the task by a word of its title", found, await browser.execute(() => document.querySelector('input[aria-label="Search"]')?.value));
  await browser.keys(["Escape"]);

  await openView(browser, "Calendar", "calendar");
  const onDay = await waitFor(
    () => browser.execute((id, key) => Boolean(document.querySelector(`[data-kestry-day="${key}"] [data-kestry-task-id="${id}"]`)), taskId, today),
    5000,
  );
  check("the calendar shows the task on its day", onDay);
  await bothThemes(browser, "calendar");
  for (const layout of ["Week", "Day"]) {
    await showLayout(browser, layout);
    await bothThemes(browser, `calendar-${layout.toLowerCase()}`);
  }
  await showLayout(browser, "Month");

  const status = await closeThroughPage(run, browser);
  check("appClose ends the program with status 0", status === "0", `status '${status}'`);
}

async function secondSession(browser) {
  check("the main screen appears again", await mainScreen(browser));
  await openTracker(browser);
  const row = await waitFor(
    () => browser.execute((id) => {
      const tr = document.querySelector(`tr[data-kestry-task-id="${id}"]`);
      return tr ? tr.textContent.replace(/\s+/g, " ") : null;
    }, taskId),
    8000,
  );
  check("after a restart the list shows the task with its status and subtasks", Boolean(row?.includes(TITLE) && row.includes("In Progress") && row.includes("0/2")), row);
  const status = await closeThroughPage(run, browser);
  check("appClose ends the second session with status 0", status === "0", `status '${status}'`);
  const listed = invokeHeadless(run, [
    { cmd: "get_scoped_tasks", args: { scopeNodeId: null } },
    { cmd: "get_subtasks", args: { taskId } },
  ]);
  const task = listed.answers[0]?.value?.find?.((t) => t.id === taskId);
  const subtasks = listed.answers[1]?.value ?? [];
  check(
    "the native side's list agrees",
    listed.ok && task?.status === "In Progress" && task.description === "" && subtasks.length === 2,
    JSON.stringify([task, subtasks.length]).slice(0, 600),
  );
}

const EVENT = "Design review";
let eventDay = "";

// The key of the day two days after today, which the month grid shows whatever the date.
const chosenDay = (browser) =>
  browser.execute(() => {
    const d = new Date();
    d.setDate(d.getDate() + 2);
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
  });
const eventShown = (browser) =>
  browser.execute((title) => [...document.querySelectorAll("[data-kestry-event-id]")].some((chip) => chip.textContent.includes(title)), EVENT);

async function calendarSession(browser) {
  check("the main screen appears for the calendar", await mainScreen(browser));
  await openView(browser, "Calendar", "calendar");
  await showLayout(browser, "Month");
  eventDay = await chosenDay(browser);
  await (await browser.$(`[data-kestry-day="${eventDay}"] button`)).click();
  await pressButton(browser, "Add Event");
  await waitFor(() => browser.execute(() => document.activeElement?.placeholder === "e.g. Design Sync & Review"), 5000);
  await typeKeys(browser, EVENT);
  await bothThemes(browser, "new-event");
  await pressButton(browser, "Create Event");
  check("an event created on a chosen day shows on that day", Boolean(await waitFor(() => eventShown(browser), 8000)), eventDay);

  await showLayout(browser, "Month");
  await (await browser.$('button[aria-label="Filter Calendars"]')).click();
  await bothThemes(browser, "calendars-menu");
  await (await browser.$('button[aria-label="Hide calendar"]')).click();
  const hidden = await waitFor(async () => !(await eventShown(browser)), 5000);
  await (await browser.$('button[aria-label="Show calendar"]')).click();
  const shown = await waitFor(() => eventShown(browser), 5000);
  check("switching its calendar off hides the event, and on shows it again", hidden && shown);
  await browser.keys(["Escape"]);
  await bothThemes(browser, "calendar-with-event");

  await (await browser.$(titled("Search Workspace (Ctrl+L)"))).click();
  await waitFor(() => browser.execute(() => document.activeElement?.closest('[aria-label="Omnisearch Command Palette"]') !== null), 5000);
  await typeKeys(browser, "design");
  const found = await waitFor(
    () => browser.execute((title) => [...document.querySelectorAll('#omnisearch-results-list [role="option"]')].some((r) => r.dataset.kestryKind === "event" && r.textContent.includes(title)), EVENT),
    5000,
  );
  check("the omnisearch finds the event", found);
  await browser.keys(["Escape"]);
  const status = await closeThroughPage(run, browser);
  check("appClose ends the calendar session with status 0", status === "0", `status '${status}'`);
}

async function calendarAgain(browser) {
  check("the main screen appears once more", await mainScreen(browser));
  await openView(browser, "Calendar", "calendar");
  await showLayout(browser, "Month");
  const there = await waitFor(
    () => browser.execute((key, title) => [...document.querySelectorAll(`[data-kestry-day="${key}"] [data-kestry-event-id]`)].some((c) => c.textContent.includes(title)), eventDay, EVENT),
    8000,
  );
  check("after a restart the event is on its day", there, eventDay);
  const status = await closeThroughPage(run, browser);
  check("appClose ends that session with status 0", status === "0", `status '${status}'`);
  const listed = invokeHeadless(run, [{ cmd: "get_scoped_events", args: { scopeNodeId: null, calendarId: null } }]);
  const event = listed.answers[0]?.value?.find?.((e) => e.title === EVENT);
  check("the native side's list of events agrees", listed.ok && String(event?.date || event?.startTime).startsWith(eventDay), JSON.stringify(event ?? listed.output.slice(0, 400)));
}

async function sydneySession(browser) {
  check(`the main screen appears in ${ZONE}`, await mainScreen(browser));
  const key = sydneyKey(new Date(LATE));
  const today = sydneyKey(new Date());
  const zoned = await browser.execute(() => new Date(2024, 0, 1).getTimezoneOffset());
  await openTracker(browser);
  await pressButton(browser, "Board");
  await choose(browser, "Group By", "Due Date");
  const card = await waitFor(() => cardOf(browser, "Late call"), 8000);
  await shot(browser, "sydney-board");
  check(`in ${ZONE} a task due at 23:00 UTC is in the column of its local day`, zoned === -660 && card?.column === (key === today ? "today" : "tomorrow"), `${key} vs ${today}: ${JSON.stringify(card)}`);

  await openView(browser, "Calendar", "calendar");
  const chip = await waitFor(
    () => browser.execute((key) => Boolean(document.querySelector(`[data-kestry-day="${key}"] [data-kestry-task-id="sydney_task"]`)), key),
    8000,
  );
  await shot(browser, "sydney-calendar");
  check(`in ${ZONE} the calendar shows it on its local day`, chip, key);

  await (await browser.$('[data-kestry-task-id="sydney_task"]')).click();
  const time = await waitFor(
    () => browser.execute(() => {
      const panel = document.querySelector('[role="dialog"][aria-label="Task details"]');
      return panel && !panel.textContent.includes("Loading") ? panel.textContent : null;
    }),
    8000,
  );
  const day = Number(key.slice(8));
  await shot(browser, "sydney-details");
  check(`in ${ZONE} the details show its local day and time`, Boolean(time?.includes(` ${day}`) && time.includes("10:00")), time?.slice(0, 200));
  await pressButton(browser, "Done");
  await closeThroughPage(run, browser);
}

await runProgramSuite(
  run,
  async (port) => {
    await programSession(run, port, firstSession);
    await programSession(run, port, secondSession);
    await programSession(run, port, calendarSession);
    await programSession(run, port, calendarAgain);
    const added = invokeHeadless(run, [{ cmd: "create_scoped_task", args: { task: { id: "sydney_task", title: "Late call", dueDate: LATE } } }]);
    check("a task due at 23:00 UTC is added through the headless host", added.ok, added.output.slice(0, 400));
    const zoned = await startDriver({ ...run.env, TZ: ZONE });
    try {
      await programSession(run, zoned.port, sydneySession);
    } finally {
      zoned.driver.kill("SIGTERM");
    }
  },
  { fixture: [{ cmd: "create_note", args: { relativePath: "Notes", isFolder: false } }] },
);
