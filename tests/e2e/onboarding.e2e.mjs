// End-to-end test of the first run in the real program with the real front end, from an empty
// data folder, driven by the texts a new user sees. The wizard shows; a theme is chosen and
// applied; the folder name's checks; the workspace folder made on disk in a documents folder
// of the run's own; the steps passed and the wizard finished into the main screen with the
// Welcome page in the tree, a vault set up and the choices stored, after the security step
// refused a short password and kept its place when the vault could not be set up. Then "Skip Setup" from the first step, and
// the folder prompt of a completed onboarding without a workspace. The window title stays
// "Kestry" while these fill the window. Screenshots of each step, light and dark, go to
// build/e2e-artifacts/onboarding-*.png. Prints one line per check and ends with
// "N passed, N failed".
import { existsSync, mkdirSync, rmSync } from "node:fs";
import path from "node:path";
import { check, sleep, waitFor } from "./harness.mjs";
import { writeMarkdownFixture } from "./import_fixture.mjs";
import { typeKeys } from "./page_editor.mjs";
import {
  closeThroughPage,
  invokeHeadless,
  mainScreen,
  programRun,
  programSession,
  runProgramSuite,
  titled,
} from "./program.mjs";

const run = programRun("kestry-onboarding-e2e-", "unused");
const markdownFolder = path.join(run.work, "markdown-notes");
const markdownCounts = writeMarkdownFixture(markdownFolder);
// Step 2's importer picks the fixture; nothing else in this suite opens a picker.
run.env.KESTRY_E2E_FOLDER_ANSWERS = markdownFolder;
const documents = path.join(run.work, "documents");
const dataFolder = run.env.LOCALAPPDATA;
// The wizard's default parent folder is the user's documents folder.
run.env.XDG_DOCUMENTS_DIR = documents;

const BACKSPACE = "\uE003";
const RESERVED = '"con" is a reserved system folder name.';

// ---- The page, by its texts ----

const button = (browser, label) => browser.$(`//button[normalize-space(.)='${label}']`);

async function press(browser, label) {
  const target = await button(browser, label);
  const ready = await target.waitForEnabled({ timeout: 8000 }).catch(() => false);
  if (ready) await target.click();
  return ready;
}

const bodyText = (browser) => browser.execute(() => document.body.innerText);
const shows = (browser, text, timeoutMs = 8000) => waitFor(async () => (await bodyText(browser)).includes(text), timeoutMs);

// The folder name field, found by its label.
const nameField = (browser) => browser.$("//input[@id=//label[normalize-space(.)='Workspace Folder Name']/@for]");

async function typeName(browser, text) {
  const field = await nameField(browser);
  await field.click();
  const current = await field.getValue();
  await typeKeys(browser, BACKSPACE.repeat(current.length) + text);
  return field.getValue();
}

const theme = (browser) =>
  browser.execute(() => {
    const card = document.querySelector('[data-kestry-region="onboarding"] [role="dialog"]');
    const [r, g, b] = (getComputedStyle(card).backgroundColor.match(/\d+/g) ?? [255, 255, 255]).map(Number);
    return { dark: document.documentElement.classList.contains("dark"), cardLightness: r + g + b };
  });

// The step as it looks in both themes: the other theme's look is put on the page for its
// picture and taken off again, without changing the choice.
const showDark = (browser, dark) =>
  browser.execute((dark) => {
    document.documentElement.classList.toggle("dark", dark);
    document.documentElement.style.colorScheme = dark ? "dark" : "light";
  }, dark);
async function screenshots(browser, name) {
  const shown = await theme(browser);
  for (const look of ["light", "dark"]) {
    await showDark(browser, look === "dark");
    await sleep(400); // colours that ease from one theme to the other settle first
    await browser.saveScreenshot(path.join(run.artifacts, `onboarding-${name}-${look}.png`));
  }
  await showDark(browser, shown.dark);
}

// The settings' Network & AI tab as "<network chip> <automatic switch on|off>".
async function networkGroup(browser) {
  await press(browser, "Network & AI");
  return waitFor(
    () =>
      browser.execute(() => {
        const chip = document.querySelector("[data-kestry-network-chip]")?.textContent.trim();
        const automatic = document.querySelector('button[role="switch"][aria-label="Toggle automatic updates"]');
        return chip && automatic ? `${chip} ${automatic.getAttribute("aria-checked") === "true" ? "on" : "off"}` : null;
      }),
    8000,
  );
}

const welcomeRow = (browser) => waitFor(() => browser.execute(() => Boolean(document.querySelector('[data-tree-path="Welcome"]'))), 10000);

// The stored configuration, read through the headless host once the program has ended.
function storedSettings() {
  const read = invokeHeadless(run, [{ cmd: "get_settings" }]);
  return read.ok ? read.answers[0].value : { error: read.output };
}

// A first start again: no data folder, an empty documents folder.
function emptyDataFolder() {
  rmSync(dataFolder, { recursive: true, force: true });
  rmSync(documents, { recursive: true, force: true });
  mkdirSync(documents, { recursive: true });
}

// Step 2's importer, over the wizard: the Markdown fixture (the picker's scripted answer) into
// the folder step 1 made, then back to the step with its result line.
async function importOnStep2(browser) {
  const opened = (await press(browser, "Import Notes...")) && (await shows(browser, "Step 1 of 5"));
  const imported =
    opened &&
    (await (await browser.$("//button[span[normalize-space(.)='Plain Markdown / Text']]")).click().then(() => true, () => false)) &&
    (await press(browser, "Next: Select Source")) &&
    (await press(browser, "Browse Files / Folders...")) &&
    (await shows(browser, markdownFolder)) &&
    (await press(browser, "Inspect & Verify")) &&
    (await press(browser, "Start Migration")) &&
    (await shows(browser, "Migration Completed Successfully!", 30000));
  check("the importer opens from step 2 and imports the Markdown fixture", imported, (await bodyText(browser)).slice(0, 400));
  check('its done button reads "Return to Onboarding"', await press(browser, "Return to Onboarding"));
  const line = `Imported ${markdownCounts.documents} notes and ${markdownCounts.attachments} attachment into your workspace.`;
  check("back on step 2, the result line counts notes and attachments", await shows(browser, line), (await bodyText(browser)).slice(0, 600));
  check("the wizard is still on the import step", (await bodyText(browser)).includes("Import Notes & Data Migration") && (await bodyText(browser)).includes("Import More..."));
  await screenshots(browser, "2-imported");
}

// ---- The cases ----

async function throughTheWizard(browser) {
  const titles = [];
  const title = async () => titles.push(await browser.getTitle());

  check("the wizard shows on an empty data folder", await shows(browser, "Welcome to Kestry", 30000), (await bodyText(browser)).slice(0, 300));
  check("the placeholder region is gone", !(await bodyText(browser)).includes("ONBOARDING"));
  await title();
  await screenshots(browser, "0-welcome");

  check('"Get Started" leads to the theme and folder step', (await press(browser, "Get Started")) && (await shows(browser, "Workspace & Appearance")));
  await title();
  await press(browser, "Parchment (Light)");
  const light = await theme(browser);
  await press(browser, "Nocturne (Dark)");
  const dark = await waitFor(async () => {
    const shown = await theme(browser);
    return shown.dark ? shown : null;
  }, 3000);
  check("choosing a theme applies it at once", !light.dark && light.cardLightness > 600 && dark?.dark && dark.cardLightness < 200, JSON.stringify({ light, dark }));
  check("the choice is kept as the theme mode", (await browser.execute(() => localStorage.getItem("mode-watcher-mode"))) === "dark");

  await typeName(browser, "con");
  await press(browser, "Continue");
  check("the name con gives the reserved-name message", await shows(browser, RESERVED), (await bodyText(browser)).slice(0, 600));
  check("and the wizard stays on the folder step", (await bodyText(browser)).includes("Workspace & Appearance"));
  await screenshots(browser, "1-folder");

  const kept = await typeName(browser, "field:notes");
  check("a colon typed into the name vanishes and the rest stays", kept === "fieldnotes", kept);
  check("typing clears the message", !(await bodyText(browser)).includes(RESERVED));
  check("the destination shows the documents folder", (await bodyText(browser)).includes("fieldnotes"));
  await title();

  const created = path.join(documents, "fieldnotes");
  await press(browser, "Continue");
  check("Continue moves on to the import step", await shows(browser, "Import Notes & Data Migration", 15000));
  check("the workspace folder is made with .kestry in it", existsSync(path.join(created, ".kestry")), created);
  await screenshots(browser, "2-import");
  await importOnStep2(browser);
  await title();

  await press(browser, "Continue");
  check("Continue moves on to the network step", await shows(browser, "Optional: Network & Intelligence"));
  const models = await bodyText(browser);
  check(
    "the models are named Toval and Oskel with their download sizes, and no file or parameter size",
    models.includes("Toval") && models.includes("2.64 GB") && models.includes("Oskel") && models.includes("8.17 GB") && !/\.gguf|\d+B\b/.test(models),
  );
  await (await browser.$("//label[.//*[normalize-space(.)='Automatic Updates']]")).click();
  check(
    '"Automatic Updates" can be ticked',
    await browser.execute(() => document.querySelector('[data-kestry-region="onboarding"] input[type="checkbox"]:not(:disabled)')?.checked === true),
  );
  await title();
  await screenshots(browser, "3-network");

  await press(browser, "Continue");
  check("Continue moves on to the security step", await shows(browser, "Workspace Security"));
  await title();
  await screenshots(browser, "4-security");
  check("the window title is Kestry during onboarding", titles.length === 6 && titles.every((t) => t === "Kestry"), JSON.stringify(titles));

  // With encryption ticked: a short password is refused before anything is made; a vault
  // set-up that fails (the native side refuses a password of more than 1024 bytes, which the
  // 1024-character field lets through) keeps the wizard on the security step with the reason,
  // onboarding not done; a good password then launches into a vault.
  const encryption = "//label[.//*[normalize-space(.)='Enable Workspace Encryption']]";
  const fill = async (placeholder, text) => (await browser.$(`input[placeholder="${placeholder}"]`)).setValue(text);
  await (await browser.$(encryption)).click();
  await fill("Enter password", "abc");
  await fill("Confirm password", "abc");
  await press(browser, "Launch Kestry");
  const short = await shows(browser, "Master password must be at least 4 characters long.");
  check("a password of three characters is refused on the security step", short && (await bodyText(browser)).includes("Workspace Security"));
  const tooLong = "é".repeat(600);
  await fill("Enter password", tooLong);
  await fill("Confirm password", tooLong);
  await press(browser, "Launch Kestry");
  const failed = await waitFor(async () => (await bodyText(browser)).includes("Failed to secure workspace"), 30000);
  await screenshots(browser, "4-security-failed");
  check(
    "a vault set-up that fails stays on the security step with its reason",
    failed && (await bodyText(browser)).includes("Workspace Security") && (await browser.execute(() => localStorage.getItem("kestry_has_completed_onboarding"))) !== "true",
    (await bodyText(browser)).slice(-400),
  );
  await fill("Enter password", "marble violin tundra");
  await fill("Confirm password", "marble violin tundra");

  await press(browser, "Launch Kestry");
  check('"Launch Kestry" gives the main screen', Boolean(await mainScreen(browser)));
  await (await browser.$(titled("Settings"))).click();
  await press(browser, "Privacy & Security");
  check("onboarding with encryption ticked gives a vault", await shows(browser, "Status: Encrypted", 10000), (await bodyText(browser)).slice(0, 300));
  check(
    'with "Automatic Updates" ticked, Network & AI shows the network allowed and the automatic switch on',
    (await networkGroup(browser)) === "Enabled (Online) on",
    String(await networkGroup(browser)),
  );
  await browser.keys("Escape");
  const closed = await waitFor(() => browser.execute(() => !document.querySelector('[aria-label="Kestry Settings"]')), 5000);
  check("Escape closes the settings dialog", closed);
  check("with Welcome in the page tree", Boolean(await welcomeRow(browser)));
  check("in the theme chosen", (await browser.execute(() => document.documentElement.classList.contains("dark"))) === true);
  await browser.saveScreenshot(path.join(run.artifacts, "onboarding-finished.png"));

  const status = await closeThroughPage(run, browser);
  check("appClose ends the program with status 0", status === "0", `status '${status}'`);
  const settings = storedSettings();
  check(
    "the choices are stored: onboarding done, the folder, updates on and the network allowed",
    settings.hasCompletedOnboarding === true &&
      settings.workspacePath === created &&
      settings.autoUpdatesEnabled === true &&
      settings.networkProhibited === false,
    JSON.stringify(settings),
  );
}

async function skippingSetup(browser) {
  check("the wizard shows again on an empty data folder", await shows(browser, "Welcome to Kestry", 30000));
  check('"Skip Setup" gives the main screen', (await press(browser, "Skip Setup")) && Boolean(await mainScreen(browser)));
  check("with Welcome in the page tree", Boolean(await welcomeRow(browser)));
  await (await browser.$(titled("Settings"))).click();
  check('after skipping, Network & AI shows "Disabled (Offline)"', (await networkGroup(browser)) === "Disabled (Offline) off", String(await networkGroup(browser)));
  await browser.keys("Escape");
  await browser.saveScreenshot(path.join(run.artifacts, "onboarding-skipped.png"));
  const status = await closeThroughPage(run, browser);
  check("appClose ends the program with status 0", status === "0", `status '${status}'`);
  const folder = path.join(documents, "kestry-workspace");
  const settings = storedSettings();
  check(
    "onboarding is recorded as done, in the default folder, the network prohibited",
    settings.hasCompletedOnboarding === true && settings.workspacePath === folder && settings.networkProhibited === true,
    JSON.stringify(settings),
  );
  check("the default folder is a workspace", existsSync(path.join(folder, ".kestry")));
}

async function folderPrompt(browser) {
  check("a completed onboarding without a workspace shows the folder prompt", await shows(browser, "Workspace Not Found", 30000));
  check("which reads a Kestry workspace", (await bodyText(browser)).includes("A Kestry workspace was not found at the selected path."));
  check("the window title is Kestry over the folder prompt", (await browser.getTitle()) === "Kestry", await browser.getTitle());
  await browser.saveScreenshot(path.join(run.artifacts, "onboarding-folder-prompt.png"));
  const status = await closeThroughPage(run, browser);
  check("appClose ends the program with status 0", status === "0", `status '${status}'`);
}

await runProgramSuite(
  run,
  async (port) => {
    await programSession(run, port, throughTheWizard);
    emptyDataFolder();
    await programSession(run, port, skippingSetup);
    emptyDataFolder();
    const prepared = invokeHeadless(run, [{ cmd: "save_settings", args: { settings: { hasCompletedOnboarding: true } } }]);
    check("a data folder with onboarding done and no workspace is prepared", prepared.ok, prepared.output);
    await programSession(run, port, folderPrompt);
  },
  {
    before: () => {
      mkdirSync(run.artifacts, { recursive: true });
      emptyDataFolder();
    },
  },
);
