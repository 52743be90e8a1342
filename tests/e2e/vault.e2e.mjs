// End-to-end test of the vault's screens in the real program with the real front end, found by
// the texts the user sees: a vault set up from the settings in default mode; locking; four
// wrong passwords leading to "Kestry is Temporarily Locked", counted down and waited out; an
// unlock; a password change and an unlock with the new password; disabling the vault, after
// which the invitation shows again; and a vault set up in advanced mode with the password
// alone, which saves where no biometric reader is. Prints one line per check and ends with
// "N passed, N failed".
import { mkdirSync } from "node:fs";
import path from "node:path";
import { check, sleep, waitFor } from "./harness.mjs";
import { closeThroughPage, mainScreen, programRun, programSession, runProgramSuite, titled } from "./program.mjs";

const run = programRun("kestry-vault-e2e-", "notes");
const FIRST = "marble violin tundra";
const SECOND = "saucepan orbit lantern";

async function shot(browser, name) {
  await sleep(400);
  mkdirSync(run.artifacts, { recursive: true });
  await browser.saveScreenshot(path.join(run.artifacts, `vault-${name}.png`));
}
const bodyText = (browser) => browser.execute(() => document.body.textContent.replace(/\s+/g, " "));
const shows = (browser, text, ms = 10000) => waitFor(async () => (await bodyText(browser)).includes(text), ms);
const lockScreen = (browser) => browser.execute(() => Boolean(document.querySelector("[data-kestry-lock-screen]")));
async function pressButton(browser, text) {
  const button = await browser.$(`//button[normalize-space(.)='${text}']`);
  if (!(await button.waitForExist({ timeout: 5000 }).catch(() => false))) return false;
  await button.click();
  return true;
}
const fill = async (browser, placeholder, text) => (await browser.$(`input[placeholder="${placeholder}"]`)).setValue(text);
async function privacyTab(browser) {
  await (await browser.$(titled("Settings"))).click();
  await waitFor(() => browser.execute(() => Boolean(document.querySelector('[role="dialog"][aria-label="Kestry Settings"]'))), 8000);
  return pressButton(browser, "Privacy & Security");
}
async function unlock(browser, password) {
  const field = await browser.$("#unlock-pass");
  await field.waitForEnabled({ timeout: 60000 });
  await field.setValue(password);
  await browser.keys("Enter");
}

async function session(browser) {
  check("the main screen appears", await mainScreen(browser));

  // Default set-up.
  await privacyTab(browser);
  await pressButton(browser, "Require Password");
  await fill(browser, "Enter password (min. 4 characters)...", FIRST);
  await fill(browser, "Confirm password...", FIRST);
  await pressButton(browser, "Save & Secure Workspace");
  const secured = await shows(browser, "Workspace security successfully configured and saved!", 30000);
  await shot(browser, "set-up");
  check("a vault set up in default mode shows Encrypted", secured && (await shows(browser, "Status: Encrypted")));

  // Lock, four wrong passwords, the lock-out waited out, the unlock.
  await pressButton(browser, "Lock Workspace");
  check("locking shows the lock screen", await waitFor(() => lockScreen(browser), 10000));
  for (let i = 0; i < 4; i += 1) {
    await unlock(browser, `wrong ${i}`);
    await sleep(1500);
  }
  const lockedOut = await shows(browser, "Kestry is Temporarily Locked", 15000);
  await shot(browser, "locked-out");
  const counting = /Try again in: (\d+) seconds/.exec(await bodyText(browser));
  await sleep(2000);
  const later = /Try again in: (\d+) seconds/.exec(await bodyText(browser));
  check('four wrong passwords show "Kestry is Temporarily Locked" counting down', lockedOut && counting && later && Number(later[1]) < Number(counting[1]), `${counting?.[1]} then ${later?.[1]}`);
  const over = await waitFor(async () => !(await bodyText(browser)).includes("Temporarily Locked"), 45000);
  await unlock(browser, FIRST);
  check("after the lock-out the right password unlocks", over && Boolean(await mainScreen(browser)) && !(await lockScreen(browser)));

  // Password change, lock, unlock with the new one.
  await privacyTab(browser);
  await pressButton(browser, "Change Password");
  await fill(browser, "Current Master Password", FIRST);
  await fill(browser, "New Master Password", SECOND);
  await fill(browser, "Confirm New Master Password", SECOND);
  await pressButton(browser, "Update Master Password");
  const changed = await shows(browser, "Master password updated successfully!", 30000);
  await pressButton(browser, "Lock Workspace");
  await waitFor(() => lockScreen(browser), 10000);
  await unlock(browser, SECOND);
  check("the password changes, and the new one unlocks", changed && Boolean(await mainScreen(browser)) && !(await lockScreen(browser)));

  // Disable: the invitation shows again.
  await privacyTab(browser);
  await pressButton(browser, "Disable Security");
  await browser.execute(() => [...document.querySelectorAll('[role="dialog"] button')].filter((b) => b.textContent.trim() === "Disable Security").at(-1)?.click());
  const disabled = await shows(browser, "Workspace security disabled. Operating in standard mode.", 30000);
  await shot(browser, "disabled");
  check("disabling the vault shows the invitation again", disabled && (await shows(browser, "Protect Your Workspace")) && (await shows(browser, "Status: Unprotected")));

  // Advanced mode with the password alone.
  await pressButton(browser, "Require Password");
  await browser.execute(() => [...document.querySelectorAll("button")].find((b) => b.textContent.trim().startsWith("Advanced"))?.click());
  await fill(browser, "Create Master Password", FIRST);
  await fill(browser, "Confirm Master Password", FIRST);
  await pressButton(browser, "Confirm Master Password");
  await pressButton(browser, "Save & Secure Workspace");
  const advanced = await shows(browser, "Workspace security successfully configured and saved!", 30000);
  check("advanced set-up with the password alone saves without a reader", advanced && (await shows(browser, "Status: Encrypted")));

  const status = await closeThroughPage(run, browser);
  check("appClose ends the program with status 0", status === "0", `status '${status}'`);
}

await runProgramSuite(run, (port) => programSession(run, port, session), {
  fixture: [{ cmd: "create_note", args: { relativePath: "Alpha", isFolder: false } }],
});
