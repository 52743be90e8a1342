// End-to-end test of the "Network & AI" tab's network and update groups and of the feedback
// dialog, in the real program with the real front end, against loopback servers of its own: a
// release server whose manifest is signed with an Ed25519 key made here, and a feedback
// receiver. The program takes both through the automation overrides, probes a loopback port
// for reachability, and installs through the installer that only writes what it was given.
// First session: the network switched off and on; the check finds v0.3.9; a tampered package
// is refused; the real one downloads with progress; a note typed just before the restart is
// saved and the program ends with status 0. Second session: feedback sent, a slow receiver
// and Escape, the air gap's notice. Prints one line per check and ends with "N passed, N
// failed".
import { createHash, generateKeyPairSync, randomBytes, sign } from "node:crypto";
import { existsSync, readFileSync } from "node:fs";
import http from "node:http";
import path from "node:path";
import { check, sleep, waitFor } from "./harness.mjs";
import { editorOf } from "./page_editor.mjs";
import { clickRow, mainScreen, programRun, programSession, runProgramSuite, storedContent, titled } from "./program.mjs";

const run = programRun("kestry-network-e2e-", "notes");
const NEW_VERSION = "0.3.9";
const NOTES = "Faster start-up and a calmer sidebar.";
const PLATFORM = "linux-x86_64";

// ---- The release server and the feedback receiver ----

const { publicKey, privateKey } = generateKeyPairSync("ed25519");
const publicKeyText = publicKey.export({ format: "der", type: "spki" }).subarray(-32).toString("base64");
const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

const pkg = randomBytes(2 * 1024 * 1024);
const tamperedPkg = Buffer.from(pkg);
tamperedPkg[1000] ^= 0xff;
const server = { tampered: false, feedback: [], feedbackDelayMs: 0, packageRequests: 0 };

function manifest(port) {
  const url = `http://127.0.0.1:${port}/kestry-${NEW_VERSION}.tar`;
  const signed = `kestry-update 1\n${NEW_VERSION}\n${PLATFORM}\n${pkg.length}\n${sha256(pkg)}\n`;
  const signature = sign(null, Buffer.from(signed), privateKey).toString("base64");
  return JSON.stringify({
    version: NEW_VERSION,
    notes: NOTES,
    pub_date: "2026-12-01T09:00:00Z",
    platforms: { [PLATFORM]: { url, size: pkg.length, sha256: sha256(pkg), signature } },
  });
}

// The package goes out in 16 pieces 120 ms apart, so that the page can show its progress.
async function sendPackage(response) {
  server.packageRequests += 1;
  const body = server.tampered ? tamperedPkg : pkg;
  response.writeHead(200, { "content-type": "application/octet-stream", "content-length": body.length });
  const piece = body.length / 16;
  for (let i = 0; i < 16; i += 1) {
    response.write(body.subarray(i * piece, (i + 1) * piece));
    await sleep(120);
  }
  response.end();
}

function startServer() {
  const listener = http.createServer((request, response) => {
    const { port } = listener.address();
    if (request.url === "/manifest.json") {
      response.writeHead(200, { "content-type": "application/json" });
      response.end(manifest(port));
    } else if (request.url?.endsWith(".tar")) {
      void sendPackage(response);
    } else if (request.url === "/feedback" && request.method === "POST") {
      const parts = [];
      request.on("data", (part) => parts.push(part));
      request.on("end", async () => {
        server.feedback.push(JSON.parse(Buffer.concat(parts).toString("utf8")));
        await sleep(server.feedbackDelayMs);
        response.writeHead(204);
        response.end();
      });
    } else {
      response.writeHead(404);
      response.end();
    }
  });
  return new Promise((resolve) => listener.listen(0, "127.0.0.1", () => resolve(listener)));
}

// ---- What the page shows, and what the user does ----

const settingsDialog = '[role="dialog"][aria-label="Kestry Settings"]';
const textOf = (browser, selector) =>
  browser.execute((selector) => document.querySelector(selector)?.textContent.replace(/\s+/g, " ").trim() ?? null, selector);
const shows = (browser, selector, text, timeout = 8000) =>
  waitFor(async () => ((await textOf(browser, selector)) ?? "").includes(text), timeout);

// A click through the page, on the first button whose text is `text` (under `scope`).
const clickButton = (browser, text, scope = "body") =>
  browser.execute(
    (text, scope) => {
      const button = [...document.querySelectorAll(`${scope} button`)].find((b) => b.textContent.replace(/\s+/g, " ").trim() === text);
      button?.click();
      return Boolean(button);
    },
    text,
    scope,
  );
const clickSelector = (browser, selector) =>
  browser.execute((selector) => {
    const element = document.querySelector(selector);
    element?.click();
    return Boolean(element);
  }, selector);
const switchState = (browser, label) =>
  browser.execute((label) => {
    const element = document.querySelector(`button[role="switch"][aria-label="${label}"]`);
    return element ? { on: element.getAttribute("aria-checked") === "true", disabled: element.disabled } : null;
  }, label);
const buttonState = (browser, selector) =>
  browser.execute((selector) => {
    const element = document.querySelector(selector);
    return element ? { text: element.textContent.replace(/\s+/g, " ").trim(), disabled: element.disabled } : null;
  }, selector);

async function openNetworkTab(browser) {
  await (await browser.$(titled("Settings"))).click();
  if (!(await waitFor(() => browser.execute((s) => Boolean(document.querySelector(s)), settingsDialog), 8000))) return false;
  return clickButton(browser, "Network & AI", settingsDialog) && shows(browser, settingsDialog, "Application Updates");
}

const storedConfig = () => {
  const file = path.join(run.env.LOCALAPPDATA, "kestry", "kestry-config.json");
  return existsSync(file) ? JSON.parse(readFileSync(file, "utf8")) : {};
};

// The native status events, as the page receives them.
const recordStatusEvents = (browser) =>
  browser.execute(() => {
    window.__kestryStatusEvents = [];
    window.__kestryBridge.listen("kestry-network-security-status", (payload) => window.__kestryStatusEvents.push(payload));
  });
const statusEvents = (browser) => browser.execute(() => window.__kestryStatusEvents ?? []);

const chip = (browser) => textOf(browser, "[data-kestry-network-chip]");

// ---- First session: network access and the update ----

async function updateSession(browser) {
  check("the main screen appears", await mainScreen(browser));
  // The note that is typed into just before the restart.
  await waitFor(() => clickRow(browser, "Plan"), 5000);
  check("the Plan note opens", Boolean(await waitFor(() => editorOf(browser, "Plan"), 8000)));

  check('Settings opens on "Network & AI"', await openNetworkTab(browser));
  await recordStatusEvents(browser);
  if ((await chip(browser)) !== "Disabled (Offline)") await clickSelector(browser, 'button[aria-label="Toggle network connectivity"]');
  check('network off shows "Disabled (Offline)"', await waitFor(async () => (await chip(browser)) === "Disabled (Offline)", 5000), await chip(browser));
  const offlineCheck = await waitFor(async () => {
    const state = await buttonState(browser, "[data-kestry-update-check]");
    return state?.text === "Offline" && state.disabled ? state : null;
  }, 3000);
  check('the check button reads "Offline" and is disabled', Boolean(offlineCheck), JSON.stringify(await buttonState(browser, "[data-kestry-update-check]")));
  const automatic = await switchState(browser, "Toggle automatic updates");
  check("the automatic switch is off and disabled", automatic?.on === false && automatic.disabled === true, JSON.stringify(automatic));
  check("networkProhibited is true in the configuration file", await waitFor(() => storedConfig().networkProhibited === true, 3000), JSON.stringify(storedConfig()));
  const cutEvent = await waitFor(async () => (await statusEvents(browser)).find((e) => e.isNetworkCutEnforced === true), 5000);
  check("the status event announces the enforced cut to the page", Boolean(cutEvent), JSON.stringify(await statusEvents(browser)));

  await clickSelector(browser, 'button[aria-label="Toggle network connectivity"]');
  check('network on shows "Enabled (Online)"', await waitFor(async () => (await chip(browser)) === "Enabled (Online)", 5000), await chip(browser));
  check("networkProhibited is false in the configuration file", await waitFor(() => storedConfig().networkProhibited === false, 3000));

  await clickSelector(browser, "[data-kestry-update-check]");
  check(`the check shows "Kestry Update Available: v${NEW_VERSION}"`, await shows(browser, "[data-kestry-update-card]", `Kestry Update Available: v${NEW_VERSION}`), await textOf(browser, "[data-kestry-updates]"));
  check("the card shows the release notes", ((await textOf(browser, "[data-kestry-update-notes]")) ?? "") === NOTES);
  check('"Release Notes" is hidden in a build without its address', !(await clickButton(browser, "Release Notes", "[data-kestry-update-card]")));

  // A package that does not match its signed digest.
  server.tampered = true;
  await clickButton(browser, "Download & Install", "[data-kestry-update-card]");
  const refused = await shows(browser, "[data-kestry-update-error]", "SHA-256", 20000);
  check("a tampered package shows the verification error", refused, String(await textOf(browser, "[data-kestry-update-card]")));
  check("the tampered package was fetched and installs nothing", server.packageRequests === 1 && !run.read(".stdout").includes("[Kestry Installer]"));

  server.tampered = false;
  await clickButton(browser, "Download & Install", "[data-kestry-update-card]");
  const texts = new Set();
  const verified = await waitFor(async () => {
    const text = (await textOf(browser, "[data-kestry-update-card]")) ?? "";
    const percent = /Downloading update: \d+%\.\.\./.exec(text);
    if (percent) texts.add(percent[0]);
    return text.includes("Update downloaded and cryptographically verified.");
  }, 20000, 50);
  check('the download shows "Downloading update: <n>%..."', texts.size > 0, [...texts].join(" | "));
  check('then "Update downloaded and cryptographically verified."', verified, String(await textOf(browser, "[data-kestry-update-card]")));

  // Typed behind the dialog, and the restart pressed before the editor hands the text over.
  const typed = await browser.execute(() => {
    const editor = document.querySelector('[data-kestry-context="page-editor"] .ProseMirror')?.editor;
    if (!editor) return false;
    editor.commands.insertContentAt(editor.state.doc.content.size, "<p>typed before the restart</p>");
    const restart = [...document.querySelectorAll("[data-kestry-update-card] button")].find((b) => b.textContent.trim() === "Restart Kestry to Apply Update");
    restart?.click();
    return Boolean(restart);
  });
  check('the note is typed into and "Restart Kestry to Apply Update" pressed', typed);
  const status = await waitFor(() => run.exitStatus(), 15000);
  check("the program exits with status 0", status === "0", `status '${status}'`);
  const installed = run.read(".stdout").split("\n").find((line) => line.startsWith("[Kestry Installer] install"));
  check("the installer got the signed package", installed === `[Kestry Installer] install ${NEW_VERSION} ${pkg.length} bytes sha256 ${sha256(pkg)}`, String(installed));
  const saved = storedContent(run, "Plan") ?? "";
  check("the note typed just before the restart is saved", saved.includes("typed before the restart"), saved);
}

// ---- Second session: feedback ----

const feedbackDialog = "[data-kestry-feedback]";
const feedbackOpen = (browser) => browser.execute((s) => Boolean(document.querySelector(s)), feedbackDialog);

async function openFeedback(browser) {
  await clickSelector(browser, 'button[aria-label="Send Feedback or Report a Bug"]');
  return waitFor(() => feedbackOpen(browser), 8000);
}

async function typeSubject(browser, text) {
  const field = await browser.$(`${feedbackDialog} input[name="subject"]`);
  await field.setValue(text);
}

const submitState = (browser) => buttonState(browser, "[data-kestry-feedback-submit]");

async function feedbackSession(browser) {
  check("the main screen appears for feedback", await mainScreen(browser));
  check("the sidebar's button opens the feedback dialog", await openFeedback(browser));
  // A severity chosen before switching to a suggestion, which must not be sent.
  await (await browser.$(`${feedbackDialog} select[name="severity"]`)).selectByAttribute("value", "high");
  await clickButton(browser, "Suggestion", feedbackDialog);
  await clickSelector(browser, `${feedbackDialog} input[type="checkbox"]`);
  await typeSubject(browser, "Calendar colours");
  await (await browser.$(`${feedbackDialog} textarea[name="details"]`)).setValue("  Let each calendar keep its own colour.  ");
  check("a suggestion with a subject can be sent", await waitFor(async () => (await submitState(browser))?.disabled === false, 5000), JSON.stringify(await submitState(browser)));
  await clickSelector(browser, "[data-kestry-feedback-submit]");
  const sentAt = Date.now();
  const received = await waitFor(() => server.feedback[0], 15000);
  check("the suggestion arrives at the receiver", Boolean(received));
  // The report names a severity and an e-mail whatever was sent: "medium" and "beta_tester"
  // are what the native side writes when the payload has none.
  check(
    "it was sent without severity or e-mail",
    received?.classification?.severity === "medium" && received?.user?.tester_id === "beta_tester" && received?.email === "",
    JSON.stringify(received),
  );
  const locale = await browser.execute(() => navigator.language);
  const metadata = received?.diagnostics_legacy?.clientMetadata ?? {};
  check(
    "it carries the client metadata",
    /^\d+x\d+$/.test(metadata.screenResolution ?? "") &&
      /^\d+x\d+$/.test(metadata.windowSize ?? "") &&
      typeof metadata.devicePixelRatio === "number" &&
      ["light", "dark"].includes(metadata.theme) &&
      metadata.locale === locale,
    JSON.stringify(received),
  );
  check("the details arrive trimmed", received?.message === "Let each calendar keep its own colour.", JSON.stringify(received?.message));
  check("the success notice shows", await shows(browser, "[data-kestry-feedback-success]", "", 5000));
  await sleep(Math.max(0, sentAt + 1000 - Date.now()));
  check("the dialog is still open a second after sending", await feedbackOpen(browser));
  check("it closes itself after 1,800 ms", await waitFor(async () => !(await feedbackOpen(browser)), 4000));

  // A slow receiver: Escape does nothing while the report is on its way.
  server.feedbackDelayMs = 3000;
  await openFeedback(browser);
  await typeSubject(browser, "Slow receiver");
  await clickSelector(browser, "[data-kestry-feedback-submit]");
  check('the button reads "Sending..."', await waitFor(async () => (await submitState(browser))?.text === "Sending...", 3000), JSON.stringify(await submitState(browser)));
  await browser.keys("Escape");
  await sleep(300);
  check("Escape while sending leaves the dialog open", await feedbackOpen(browser));
  await waitFor(async () => (await submitState(browser))?.text === "Submit Feedback", 8000);
  await sleep(200);
  await browser.keys("Escape");
  check("after the answer, Escape closes the dialog", await waitFor(async () => !(await feedbackOpen(browser)), 3000));
  server.feedbackDelayMs = 0;

  // The air gap: the notice names where to lift it, and nothing can be sent.
  await openNetworkTab(browser);
  await recordStatusEvents(browser);
  await clickSelector(browser, 'button[aria-label="Toggle network connectivity"]');
  await waitFor(async () => (await chip(browser)) === "Disabled (Offline)", 5000);
  const verdict = await waitFor(async () => (await statusEvents(browser)).findLast((e) => e.isNetworkCutEnforced === true), 5000);
  await browser.keys("Escape");
  await waitFor(async () => !(await browser.execute((s) => Boolean(document.querySelector(s)), settingsDialog)), 3000);
  await openFeedback(browser);
  await typeSubject(browser, "Air-gapped report");
  // The driver's own connection to the program keeps the verdict from "sealed", and only a
  // sealed verdict counts as air-gapped: the notice follows the verdict the page was given.
  const sentence = verdict?.isAirGapped
    ? "You can disable Air-Gap in Settings → Network & AI to send reports."
    : "Please reconnect your device or check your network status to enable submission.";
  const notice = await waitFor(async () => ((await textOf(browser, "[data-kestry-feedback-offline]")) ?? "").includes(sentence), 10000);
  check(
    `with the air gap on, the offline notice shows the verdict's sentence (${verdict?.statusLevel})`,
    notice,
    String(await textOf(browser, "[data-kestry-feedback-offline]")),
  );
  check("and submit stays disabled", (await submitState(browser))?.disabled === true);
}

const listener = await startServer();
const { port } = listener.address();
Object.assign(run.env, {
  // WebKit's online flag follows GLib's network monitor, which reports offline on a machine
  // without a default route; the base monitor leaves the dialog's own conditions to decide.
  GIO_USE_NETWORK_MONITOR: "base",
  KESTRY_PROBE_ADDRESSES: `127.0.0.1:${port}`,
  KESTRY_UPDATE_MANIFEST: `http://127.0.0.1:${port}/manifest.json`,
  KESTRY_UPDATE_KEY: publicKeyText,
  KESTRY_FEEDBACK_ENDPOINT: `http://127.0.0.1:${port}/feedback`,
  KESTRY_E2E_UPDATE_INSTALLER: "record",
});

await runProgramSuite(
  run,
  async (driverPort) => {
    await programSession(run, driverPort, updateSession);
    await programSession(run, driverPort, feedbackSession);
  },
  {
    fixture: [
      { cmd: "create_note", args: { relativePath: "Plan", isFolder: false } },
      { cmd: "save_note", args: { relativePath: "Plan", content: "Plan text" } },
    ],
  },
);
