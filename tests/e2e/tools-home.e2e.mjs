// End-to-end test of the tools panel and Home in the real program with the real front end: the
// panel opened with Ctrl+/ in one column at 479 px and two at 480 px; the View menu on Home and
// a row dragged to the top; a widget kept to Home; an older stored tool order that still shows
// the event widgets; an event added for today at 2:30 pm; a task ticked off; the outline and the
// Page Blocks filter beside a page; the table tools at the cursor sorting, totalling and, with
// no table at the cursor, inserting one; Home's greeting, favourites and briefing link. The
// today's-event case runs again under Australia/Sydney. Prints one line per check and ends
// with "N passed, N failed".
import path from "node:path";
import { check, sleep, startDriver, waitFor } from "./harness.mjs";
import { clickRow, closeThroughPage, mainScreen, programRun, programSession, runProgramSuite, sqliteColumn, storedContent } from "./program.mjs";

const run = programRun("kestry-tools-e2e-", "tools");
const ZONE = "Australia/Sydney";
const AGENDA = [
  "# Agenda",
  "",
  "```",
  "# not a heading",
  "```",
  "",
  "## Budget ##",
  "",
  "| Qty | Cost | Note |",
  "| --- | --- | --- |",
  "| 2 | $1,200 | rent |",
  "| 10 | $800 | food |",
  "| 1 | n/a | misc |",
  "",
].join("\n");

const shot = async (browser, name) => {
  await sleep(300);
  await browser.saveScreenshot(path.join(run.artifacts, `tools-${name}.png`)).catch(() => {});
};

const panel = (browser) =>
  browser.execute(() => {
    const aside = document.querySelector('aside[data-sidebar="tools"]');
    if (!aside) return null;
    const grid = aside.querySelector("[data-tools-grid]");
    return {
      width: Math.round(aside.getBoundingClientRect().width),
      columns: grid ? getComputedStyle(grid).gridTemplateColumns.split(" ").filter(Boolean).length : 0,
      keys: [...aside.querySelectorAll("[data-tool-key]")].map((w) => w.dataset.toolKey),
      spans: Object.fromEntries([...aside.querySelectorAll("[data-tool-key]")].map((w) => [w.dataset.toolKey, w.dataset.toolSpan])),
      text: aside.textContent,
    };
  });

const pressCtrlSlash = (browser) => browser.keys(["Control", "/"]);

// Drags the panel's resizer by `dx` pixels, as the mouse would.
const dragResizer = (browser, dx) =>
  browser.execute((dx) => {
    const handle = document.querySelector('[aria-label="Resize Tools Panel"]');
    const box = handle.getBoundingClientRect();
    const x = box.left + 2;
    handle.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, clientX: x, clientY: 100 }));
    window.dispatchEvent(new MouseEvent("mousemove", { bubbles: true, clientX: x + dx, clientY: 100 }));
    window.dispatchEvent(new MouseEvent("mouseup", { bubbles: true, clientX: x + dx, clientY: 100 }));
  }, dx);

const clickByText = (browser, text, within = "document") =>
  browser.execute(
    (text, within) => {
      const root = within === "document" ? document : document.querySelector(within);
      const button = [...(root?.querySelectorAll("button") ?? [])].find((b) => b.textContent.trim() === text || b.getAttribute("aria-label") === text || b.title === text);
      if (!button) return false;
      button.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true }));
      button.click();
      return true;
    },
    text,
    within,
  );

const goHome = (browser) => browser.execute(() => {
  const home = document.querySelector('[title="Home (Drag to move or split)"], [data-kestry-title="Home (Drag to move or split)"]');
  home?.click();
  return Boolean(home);
});

async function openPage(browser, name) {
  await waitFor(() => clickRow(browser, name), 8000);
  return waitFor(() => browser.execute(() => Boolean(document.querySelector(".ProseMirror")?.editor)), 8000);
}

// Puts the cursor into the table cell whose text is `text` and focuses the editor.
const cursorInCell = (browser, text) =>
  browser.execute((text) => {
    const editor = document.querySelector(".ProseMirror")?.editor;
    if (!editor) return false;
    let at = -1;
    editor.state.doc.descendants((node, pos) => {
      if (at < 0 && node.type.name === "tableCell" && node.textContent === text) at = pos + 2;
    });
    if (at < 0) return false;
    editor.chain().focus().setTextSelection(at).run();
    return true;
  }, text);

const tableColumn = (browser, column) =>
  browser.execute((column) => {
    const editor = document.querySelector(".ProseMirror")?.editor;
    const texts = [];
    editor?.state.doc.descendants((node) => {
      if (node.type.name === "tableRow") texts.push(node.child(Math.min(column, node.childCount - 1)).textContent);
      return node.type.name !== "tableRow";
    });
    return texts;
  }, column);

async function addTodayEvent(browser, title, time) {
  await clickByText(browser, "Add event for today");
  const form = await browser.$('form[aria-label="Add Event Today"]');
  if (!(await form.waitForExist({ timeout: 5000 }).catch(() => false))) return false;
  await (await form.$('input[placeholder="Event title..."]')).setValue(title);
  await (await form.$('input[placeholder="Time (e.g. 10:00 AM)"]')).setValue(time);
  await (await form.$("button[type=submit]")).click();
  return true;
}

const todayLine = (browser, title) =>
  browser.execute((title) => {
    const widget = document.querySelector('[data-tool-key="today_events"]');
    const row = [...(widget?.querySelectorAll("[data-event-row]") ?? [])].find((r) => r.textContent.includes(title));
    return row?.querySelector("[data-event-time]")?.textContent.trim() ?? null;
  }, title);

async function toolsSession(browser) {
  check("the main screen appears", await mainScreen(browser));

  // Home greets by the profile's first name.
  const greeting = await waitFor(() => browser.execute(() => document.querySelector("[data-home-greeting]")?.textContent.trim()), 8000);
  check("Home greets by the profile's first name", /^Good (morning|afternoon|evening), Ada$/.test(greeting ?? ""), greeting);

  // Ctrl+/ opens the panel (closed first when the stored wish had it open).
  if (await panel(browser)) await pressCtrlSlash(browser);
  await waitFor(async () => (await panel(browser)) === null, 3000);
  await pressCtrlSlash(browser);
  const opened = await waitFor(() => panel(browser), 5000);
  check("Ctrl+/ opens the tools panel", Boolean(opened));

  await dragResizer(browser, -(479 - opened.width));
  const narrow = await waitFor(async () => ((await panel(browser))?.width === 479 ? panel(browser) : null), 3000);
  check("at 479 px the panel has one column", narrow?.columns === 1, JSON.stringify(narrow && { width: narrow.width, columns: narrow.columns }));
  await dragResizer(browser, -1);
  const wide = await waitFor(async () => ((await panel(browser))?.width === 480 ? panel(browser) : null), 3000);
  check("at 480 px the panel has two columns and the calendar spans both", wide?.columns === 2 && wide.spans.calendar === "true", JSON.stringify(wide && { columns: wide.columns, spans: wide.spans }));
  await shot(browser, "home-panel");

  // The View menu on Home: four tools without the Oskel model; the last dragged onto the first.
  await clickByText(browser, "Toggle Tools Views");
  const rows = await waitFor(() => browser.execute(() => [...document.querySelectorAll("[data-tool-row]")].map((r) => r.dataset.toolRow)), 3000);
  check("on Home the View menu lists 4 tools without the Oskel model", rows?.length === 4, JSON.stringify(rows));
  await browser.execute(() => {
    const rows = [...document.querySelectorAll("[data-tool-row]")];
    const data = new DataTransfer();
    const last = rows[rows.length - 1];
    const first = rows[0];
    const box = first.getBoundingClientRect();
    last.dispatchEvent(new DragEvent("dragstart", { bubbles: true, dataTransfer: data }));
    first.dispatchEvent(new DragEvent("dragover", { bubbles: true, cancelable: true, dataTransfer: data, clientY: box.top + 2 }));
    first.dispatchEvent(new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: data, clientY: box.top + 2 }));
    last.dispatchEvent(new DragEvent("dragend", { bubbles: true, dataTransfer: data }));
  });
  const reordered = await browser.execute(() => [...document.querySelectorAll("[data-tool-row]")].map((r) => r.dataset.toolRow));
  check("the last row dragged onto the first goes first", reordered?.[0] === rows?.[rows.length - 1], JSON.stringify(reordered));
  await browser.keys(["Escape"]);

  // What's on Today: an event at 2:30 pm.
  check("the event form of What's on Today opens", await addTodayEvent(browser, "Standup", "2:30 pm"));
  const line = await waitFor(() => todayLine(browser, "Standup"), 8000);
  check('the new event reads "Today, 2:30 pm"', line === "Today, 2:30 pm", line);
  const start = sqliteColumn(run, "SELECT start_time FROM events WHERE title = 'Standup'")[0] ?? "";
  check("the new event is stored at today's date and T14:30", /^\d{4}-\d{2}-\d{2}T14:30/.test(start), start);

  // Mark complete stores "Done".
  const ticked = await browser.execute(() => {
    const row = [...document.querySelectorAll("[data-task-row]")].find((r) => r.textContent.includes("Pay rent"));
    row?.querySelector('button[title="Mark complete"]')?.click();
    return Boolean(row);
  });
  const status = ticked && (await waitFor(() => (sqliteColumn(run, "SELECT status FROM tasks WHERE id = 'task_rent'")[0] === "Done" ? "Done" : null), 5000));
  check('"Mark complete" stores "Done"', status === "Done", status);

  // "Only on Home" keeps a widget off the pages.
  await browser.execute(() => {
    const widget = document.querySelector('[data-tool-key="upcoming_events"]');
    widget?.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 900, clientY: 300 }));
  });
  check('the widget menu offers "Only on Home"', await waitFor(() => clickByText(browser, "Only on Home"), 3000));

  // Beside a page: the outline, Page Blocks and the table tools.
  check("the Agenda page opens", await openPage(browser, "Agenda"));
  const onPage = await waitFor(async () => ((await panel(browser))?.keys.includes("outline") ? panel(browser) : null), 5000);
  check('a widget "Only on Home" is not shown beside a page', onPage && !onPage.keys.includes("upcoming_events"), JSON.stringify(onPage?.keys));
  const outline = await browser.execute(() => [...document.querySelectorAll("[data-outline-entry]")].map((e) => e.textContent.replace(/^H\d/, "").trim()));
  check("the outline lists Agenda and Budget only", JSON.stringify(outline) === JSON.stringify(["Agenda", "Budget"]), JSON.stringify(outline));
  const scrolled = await browser.execute(() => {
    document.querySelector('[data-outline-entry="budget"]')?.click();
    return new Promise((resolve) => setTimeout(() => resolve(Boolean(document.querySelector(".ProseMirror h2.kestry-flash-target"))), 300));
  });
  check("a click on an outline entry scrolls to its heading and flashes it", scrolled);

  await clickByText(browser, "Toggle Tools Views");
  await waitFor(() => clickByText(browser, "Toggle Page Blocks"), 3000);
  await browser.keys(["Escape"]);
  const blocks = await waitFor(async () => {
    const input = await browser.$('input[placeholder="Filter blocks..."]');
    if (!(await input.isExisting())) return null;
    await input.setValue("grid");
    return browser.execute(() => [...document.querySelectorAll("[data-block-card]")].map((c) => c.dataset.blockCard));
  }, 5000);
  check('Page Blocks filtered by "grid" shows only "Table"', JSON.stringify(blocks) === '["Table"]', JSON.stringify(blocks));

  check("the cursor goes into the table", await cursorInCell(browser, "2"));
  const contextual = await waitFor(async () => {
    const p = await panel(browser);
    const badge = await browser.execute(() => document.querySelector("[data-table-position]")?.textContent.trim() ?? null);
    return p?.keys[0] === "table" && badge ? badge : null;
  }, 5000);
  check('the ringed table tools come first showing "R2:C1 (4×3)"', contextual === "R2:C1 (4×3)", contextual);
  await shot(browser, "table-tools");
  await clickByText(browser, "Sort A → Z");
  const sorted = await waitFor(async () => {
    const col = await tableColumn(browser, 0);
    return col.join(",") === "Qty,1,2,10" ? col : null;
  }, 3000);
  check('"Sort A → Z" orders 1, 2, 10', Boolean(sorted), JSON.stringify(await tableColumn(browser, 0)));
  await clickByText(browser, "Total Row");
  const totals = await waitFor(async () => {
    const col = await tableColumn(browser, 1);
    return col[col.length - 1] === "$2,000" ? col : null;
  }, 3000);
  check('"Total Row" adds "$2,000"', Boolean(totals), JSON.stringify(await tableColumn(browser, 1)));
  const saved = await waitFor(() => {
    const text = storedContent(run, "Agenda") ?? "";
    // the rows' notes in the sorted order (1 misc, 2 rent, 10 food), then the total
    const order = ["misc", "rent", "food", "2,000"].map((word) => text.indexOf(word));
    return order.every((at, i) => at > 0 && (i === 0 || at > order[i - 1])) ? text : null;
  }, 12000);
  check("the sorted rows and the total are stored", Boolean(saved), (storedContent(run, "Agenda") ?? "").slice(0, 400));

  // With no table at the cursor, 4 x 5 in the grid inserts a table.
  await browser.execute(() => document.querySelector(".ProseMirror")?.editor?.chain().focus("start").run());
  const grid = await waitFor(() => browser.execute(() => Boolean(document.querySelector('button[aria-label="4 by 5 table"]'))), 5000);
  check("with no table at the cursor the table tools show the grid", grid);
  await clickByText(browser, "4 by 5 table");
  const inserted = await waitFor(() => browser.execute(() => {
    const editor = document.querySelector(".ProseMirror")?.editor;
    const tables = [];
    editor?.state.doc.descendants((n) => (n.type.name === "table" && tables.push([n.childCount, n.firstChild.childCount]), n.type.name !== "table"));
    return tables.some(([r, c]) => r === 4 && c === 5) ? tables : null;
  }), 5000);
  check("4 x 5 in the grid inserts a table of 4 rows and 5 columns", Boolean(inserted));

  // Home: a starred card moves into the favourites, and the briefing's link opens its page.
  await browser.execute(() => localStorage.removeItem("kestry_oskel_welcome_message"));
  await goHome(browser);
  await waitFor(() => browser.execute(() => Boolean(document.querySelector("[data-home-view]"))), 5000);
  await browser.execute(() => document.querySelector('[data-page-card="Ideas"] button[title="Add to favorites"]')?.click());
  const favourite = await waitFor(() => browser.execute(() => Boolean(document.querySelector('[data-favourite="Ideas"]')) && !document.querySelector('[data-page-card="Ideas"]')), 5000);
  check('a starred card moves into "Your Favourites"', favourite);
  const link = await waitFor(() => browser.execute(() => document.querySelector("[data-briefing-link]")?.dataset.briefingLink ?? null), 8000);
  check("the briefing sentence links a page", link === "Agenda", `${link}: ${await browser.execute(() => document.querySelector("[data-briefing]")?.textContent.trim())}`);
  await browser.execute(() => document.querySelector("[data-briefing-link]")?.click());
  const followed = await waitFor(() => browser.execute(() => document.querySelector('input[aria-label="Page title"]')?.value ?? null), 5000);
  check("the sentence's link opens its page", followed === "Agenda", followed);
  await shot(browser, "home");

  // An older stored order of seven keys still shows the two event widgets.
  await browser.execute(() => {
    localStorage.setItem("kestry_tools_order", JSON.stringify(["table", "oskel", "outline", "calendar", "tasks", "columns", "presets"]));
    localStorage.setItem("kestry_tools_context_rules", JSON.stringify({}));
  });
  const closed = await closeThroughPage(run, browser);
  check("the program closes through the page", closed === "0", String(closed));
}

async function olderOrderSession(browser) {
  check("the main screen appears again", await mainScreen(browser));
  const shown = await waitFor(async () => {
    const p = await panel(browser);
    return p && p.text.includes("What's on Today") && p.text.includes("Upcoming Events") ? p : null;
  }, 8000);
  check('an older stored toolsOrder shows "What\'s on Today" and "Upcoming Events"', Boolean(shown), JSON.stringify((await panel(browser))?.keys));
  check("the program closes again", (await closeThroughPage(run, browser)) === "0");
}

async function sydneySession(browser) {
  check(`the main screen appears in ${ZONE}`, await mainScreen(browser));
  await waitFor(() => panel(browser), 5000);
  check(`in ${ZONE} the event form opens`, await addTodayEvent(browser, "Review", "2:30 pm"));
  const line = await waitFor(() => todayLine(browser, "Review"), 8000);
  check(`in ${ZONE} the new event reads "Today, 2:30 pm"`, line === "Today, 2:30 pm", line);
  const localToday = await browser.execute(() => {
    const d = new Date();
    return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, "0")}-${String(d.getDate()).padStart(2, "0")}`;
  });
  const start = sqliteColumn(run, "SELECT start_time FROM events WHERE title = 'Review'")[0] ?? "";
  check(`in ${ZONE} it is stored at the local day and T14:30`, start.startsWith(`${localToday}T14:30`), `${start} vs ${localToday}`);
  check(`the program closes in ${ZONE}`, (await closeThroughPage(run, browser)) === "0");
}

await runProgramSuite(
  run,
  async (port) => {
    await programSession(run, port, toolsSession);
    await programSession(run, port, olderOrderSession);
    const zoned = await startDriver({ ...run.env, TZ: ZONE });
    try {
      await programSession(run, zoned.port, sydneySession);
    } finally {
      zoned.driver.kill("SIGTERM");
    }
  },
  {
    fixture: [
      { cmd: "save_user_profile_command", args: { profile: { firstName: "Ada", lastName: "Lovelace" } } },
      { cmd: "create_note", args: { relativePath: "Agenda", isFolder: false } },
      { cmd: "save_note", args: { relativePath: "Agenda", content: AGENDA } },
      { cmd: "create_note", args: { relativePath: "Ideas", isFolder: false } },
      { cmd: "create_scoped_task", args: { task: { id: "task_rent", title: "Pay rent", status: "To Do", priority: "Urgent" } } },
      { cmd: "create_scoped_task", args: { task: { id: "task_call", title: "Call the bank", status: "To Do" } } },
      { cmd: "create_scoped_event", args: { event: { title: "Dentist", startTime: "2099-01-02T09:00", date: "2099-01-02", isAllDay: false } } },
    ],
  },
);
