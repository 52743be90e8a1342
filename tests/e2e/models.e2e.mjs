// End-to-end test of the local model files in the real program with the real front end, found
// by the texts the user sees. Toval's file (the committed vocabulary GGUF) is served, throttled,
// by an HTTPS server of the suite's own on 127.0.0.1 under a ".localhost" name that the
// program's HTTP client resolves to loopback itself; "model-sources.json" names it as the model
// hub with the suite's own certificate. First session: the wizard with Toval ticked shows its
// download view and ends with Toval installed; the settings card says so with its size. Second
// session, with the network allowed: a download cancelled mid-way shows no error; the next one
// shows its progress, then "Installed"; "Remove Model" gives "Not Installed" and
// `enabledModels.toval` false. (The first session removes Toval while offline, which works too.) Prints one line per check and ends with "N passed, N failed".
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import https from "node:https";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { check, sleep, waitFor } from "./harness.mjs";
import { closeThroughPage, invokeHeadless, mainScreen, programRun, programSession, runProgramSuite, titled } from "./program.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const MODEL = readFileSync(path.join(here, "..", "fixtures", "gguf", "ggml-vocab-gpt-2.gguf"));
const HOST = "dl.hub.localhost";
// About 5 seconds for the whole file: time enough to press Cancel half-way.
const CHUNK = 32 * 1024;
const CHUNK_EVERY_MS = 90;

const run = programRun("kestry-models-e2e-", "notes");
const documents = path.join(run.work, "documents");
run.env.XDG_DOCUMENTS_DIR = documents;

// ---- The model host ----

function certificate() {
  const folder = path.join(run.work, "tls");
  mkdirSync(folder, { recursive: true });
  const cert = path.join(folder, "cert.pem");
  const key = path.join(folder, "key.pem");
  execFileSync("openssl", [
    "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "1",
    "-subj", "/CN=Kestry test", "-keyout", key, "-out", cert,
    "-addext", "subjectAltName=DNS:hub.localhost,DNS:*.hub.localhost",
    "-addext", "basicConstraints=critical,CA:TRUE",
  ], { stdio: "ignore" });
  return { cert, key };
}

const requests = [];
function serveModel(tls) {
  const server = https.createServer({ cert: readFileSync(tls.cert), key: readFileSync(tls.key) }, (request, response) => {
    const range = /^bytes=(\d+)-$/.exec(request.headers.range ?? "");
    const from = range ? Number(range[1]) : 0;
    requests.push({ host: request.headers.host, from });
    const headers = { "Content-Type": "application/octet-stream", "Content-Length": MODEL.length - from };
    if (range) headers["Content-Range"] = `bytes ${from}-${MODEL.length - 1}/${MODEL.length}`;
    response.writeHead(range ? 206 : 200, headers);
    let at = from;
    const timer = setInterval(() => {
      if (at >= MODEL.length) {
        clearInterval(timer);
        response.end();
        return;
      }
      response.write(MODEL.subarray(at, at + CHUNK));
      at += CHUNK;
    }, CHUNK_EVERY_MS);
    response.on("close", () => clearInterval(timer));
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function writeModelSources(tls, port) {
  const folder = path.join(run.env.LOCALAPPDATA, "kestry");
  mkdirSync(folder, { recursive: true });
  const sources = {
    modelHubDomain: "hub.localhost",
    caFile: tls.cert,
    models: {
      toval: {
        sha256: createHash("sha256").update(MODEL).digest("hex"),
        downloadUrl: `https://${HOST}:${port}/toval.gguf`,
        sizeBytes: MODEL.length,
      },
    },
  };
  writeFileSync(path.join(folder, "model-sources.json"), JSON.stringify(sources, null, 2));
}

// ---- The page, by its texts ----

const bodyText = (browser) => browser.execute(() => document.body.innerText);
const shows = (browser, text, timeoutMs = 8000) => waitFor(async () => (await bodyText(browser)).includes(text), timeoutMs);

// A card redraws as its download moves on, so a button found a moment ago may be gone: it is
// looked up again for a second try.
async function press(browser, label, scope = "") {
  for (let attempt = 0; attempt < 3; attempt += 1) {
    const target = await browser.$(`${scope}//button[normalize-space(.)='${label}']`);
    if (!(await target.waitForEnabled({ timeout: 8000 }).catch(() => false))) return false;
    try {
      // The settings page scrolls: a card's foot may sit below the fold.
      await target.scrollIntoView({ block: "center" });
      await target.click();
      return true;
    } catch {
      await sleep(200);
    }
  }
  return false;
}

const TOVAL = "//article[@data-kestry-model-card='toval']";
const tovalCard = (browser) =>
  browser.execute(() => document.querySelector('[data-kestry-model-card="toval"]')?.textContent.replace(/\s+/g, " ") ?? "");
const cardShows = (browser, text, timeoutMs = 8000) => waitFor(async () => (await tovalCard(browser)).includes(text), timeoutMs);

async function openModelSettings(browser) {
  await (await browser.$(titled("Settings"))).click();
  return (await press(browser, "Network & AI")) && (await shows(browser, "Local AI Models"));
}

function storedSettings() {
  const read = invokeHeadless(run, [{ cmd: "get_settings" }]);
  return read.ok ? read.answers[0].value : { error: read.output };
}

// ---- The cases ----

async function onboardingWithToval(browser) {
  check("the wizard shows on an empty data folder", await shows(browser, "Welcome to Kestry", 30000));
  await press(browser, "Get Started");
  await press(browser, "Continue");
  check("the folder step leads to the import step", await shows(browser, "Import Notes & Data Migration", 15000));
  await press(browser, "Continue");
  check("and on to the network step", await shows(browser, "Optional: Network & Intelligence"));
  await (await browser.$("//label[contains(., 'High-speed inline block editor')]")).click();
  await press(browser, "Continue");
  await press(browser, "Launch Kestry");
  const view = await shows(browser, "Downloading On-Device AI Models", 10000);
  const line = await waitFor(async () => /Downloading Toval (model|weights)/.test(await bodyText(browser)), 8000);
  const text = await bodyText(browser);
  check('with Toval ticked the launch shows the download view and "Downloading Toval..."', view && line, text.slice(0, 400));
  check("the view names no model file", !text.includes(".gguf"));
  check("the download ends in the main screen", Boolean(await mainScreen(browser)));
  check("the wizard asked for the file once, from the hub's name", requests.length === 1 && requests[0].host === `${HOST}:${requests[0].host.split(":")[1]}`, JSON.stringify(requests));
  check("the settings' Toval card reads Installed with its size", (await openModelSettings(browser)) && (await cardShows(browser, "Size: 1.68 MB")) && (await tovalCard(browser)).includes("Installed"), await tovalCard(browser));
  check("Oskel's card reads Not Installed", await browser.execute(() => document.querySelector('[data-kestry-model-card="oskel"]')?.textContent.includes("Not Installed")));
  await removeToval(browser, true);
  check("the program ends through its close button", (await closeThroughPage(run, browser)) === "0");
}

// `offline`: the network is cut, so the download button that comes back is disabled.
async function removeToval(browser, offline) {
  const asked = (await press(browser, "Remove Model", TOVAL)) && (await cardShows(browser, "Remove Toval model?"));
  check(`"Remove Model" asks first${offline ? " (offline too)" : ""}`, asked, await tovalCard(browser));
  await press(browser, "Yes, Remove Model", TOVAL);
  const button = offline ? "Offline (Disabled)" : "Download Model (2.64 GB)";
  check(`confirming gives "Not Installed" and "${button}"`, (await cardShows(browser, "Not Installed", 10000)) && (await cardShows(browser, button)), await tovalCard(browser));
}

async function settingsDownloads(browser) {
  check("the main screen shows", Boolean(await mainScreen(browser)));
  check("the model group shows in Network & AI", await openModelSettings(browser));
  check("Toval starts Not Installed", await cardShows(browser, "Not Installed"));
  const before = requests.length;
  await press(browser, "Download Model (2.64 GB)", TOVAL);
  const running = await cardShows(browser, "Downloading (", 10000);
  check("a download shows its progress with the amounts", running, await tovalCard(browser));
  await sleep(800);
  await press(browser, "Cancel", TOVAL);
  const stopped = await cardShows(browser, "Download Model (2.64 GB)", 10000);
  const card = await tovalCard(browser);
  check("a download cancelled mid-way ends without an error line", stopped && !card.includes("cancelled") && !(await browser.$(`${TOVAL}//*[@role='alert']`).isExisting()), card);
  check("and Toval is still not installed", card.includes("Not Installed"));

  await press(browser, "Download Model (2.64 GB)", TOVAL);
  const percents = [];
  const installed = await waitFor(async () => {
    const text = await tovalCard(browser);
    const percent = /(\d+)%/.exec(text);
    if (percent) percents.push(Number(percent[1]));
    return text.includes("Installed") && !text.includes("Not Installed");
  }, 30000, 150);
  check("the next download shows its percent rising", percents.length >= 2 && percents[percents.length - 1] > percents[0], JSON.stringify(percents));
  check('and ends with "Installed" and its size', installed && (await tovalCard(browser)).includes("Size: 1.68 MB"), await tovalCard(browser));
  check("the second download resumed the kept part", requests.length === before + 2 && requests[before + 1].from > 0, JSON.stringify(requests.slice(before)));
  check("the compute device select shows once installed", await browser.$(`${TOVAL}//select`).isExisting());

  await removeToval(browser, false);
  check("the program ends through its close button", (await closeThroughPage(run, browser)) === "0");
  check('after removal, "enabledModels.toval" is false in the settings', storedSettings()?.enabledModels?.toval === false, JSON.stringify(storedSettings()?.enabledModels));
}

let server = null;
await runProgramSuite(
  run,
  async (port) => {
    const tls = certificate();
    server = await serveModel(tls);
    writeModelSources(tls, server.address().port);
    mkdirSync(documents, { recursive: true });
    await programSession(run, port, onboardingWithToval);
    const allowed = invokeHeadless(run, [{ cmd: "save_settings", args: { settings: { networkProhibited: false } } }]);
    check("the network is allowed through the headless host", allowed.ok, allowed.output);
    await programSession(run, port, settingsDownloads);
    server.close();
  },
);
