// End-to-end test of the desktop shell: the real program under WebKitWebDriver, started by
// this test on 127.0.0.1 with a data folder of its own. The driver starts the program through
// kestry-under-test.sh, which records its standard output and exit status. Under --automation
// the program's opener only prints what it would open, so nothing leaves the machine.
//
// Prints one line per check and ends with "N passed, N failed".
import { spawn } from "node:child_process";
import { mkdtempSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { check, finishRun, openSession, recordReader, sleep, startDriver, waitFor } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const binary = process.env.KESTRY_BINARY ?? path.resolve(here, "../../build/kestry-e2e");
const work = mkdtempSync(path.join(os.tmpdir(), "kestry-e2e-"));
const record = path.join(work, "kestry");
const env = {
  ...process.env,
  LOCALAPPDATA: path.join(work, "data"),
  KESTRY_BINARY: binary,
  KESTRY_E2E_RECORD: record,
};

function pointer(...args) {
  return new Promise((resolve, reject) => {
    const tool = spawn(process.env.KESTRY_X_POINTER, args.map(String), { stdio: "inherit" });
    tool.on("exit", (code) => (code === 0 ? resolve() : reject(new Error(`x-pointer ${args.join(" ")}: ${code}`))));
  });
}

const { read: readRecord, exitStatus } = recordReader(record);
const stdoutLines = () => readRecord(".stdout").split("\n");

// A bridge call from the page; the answer is {ok, value} or {ok: false, error}. (The page
// hands back "reason": WebdriverIO takes any script result with an "error" key for a failure.)
async function bridgeCall(browser, kind, name, args) {
  const answer = await browser.executeAsync(
    (kind, name, args, done) => {
      const bridge = window.__kestryBridge;
      const call = kind === "invoke" ? bridge.invoke(name, args) : bridge.window(name, args);
      call.then(
        (value) => done({ ok: true, value: value === undefined ? null : value }),
        (error) => done({ ok: false, reason: String(error) }),
      );
    },
    kind,
    name,
    args ?? {},
  );
  return answer.ok ? answer : { ok: false, error: answer.reason };
}
const invoke = (browser, name, args) => bridgeCall(browser, "invoke", name, args);
const windowOp = (browser, op, args) => bridgeCall(browser, "window", op, args);
const pageEvents = (browser, name) =>
  browser.execute((name) => window.__testPage.events.filter((e) => e.name === name), name);

async function runChecks(browser) {
  const loaded = await waitFor(() => browser.execute(() => Boolean(window.__testPage)), 20000);
  check("the test page loads", loaded);
  if (!loaded) return;
  const url = await browser.getUrl();
  check("it is served from the kestry scheme", url.startsWith("kestry://localhost/"), url);

  const page = await browser.execute(() => ({
    ...window.__testPage,
    addedScriptRan: window.__addedScriptRan === true,
    inlineHandlerRan: window.__inlineHandlerRan === true,
    styled: getComputedStyle(document.getElementById("styled")).color,
    fromFile: getComputedStyle(document.getElementById("from-file")).color,
  }));
  check("the bridge is defined in the main frame", page.bridgePresent === true);
  check("the inline script allowed by its digest runs", page.inlineScriptRan === true);
  check("a script added at run time is refused by the policy", page.addedScriptRan === false);
  check("an inline event handler is refused by the policy", page.inlineHandlerRan === false);
  check("a <style> element applies", page.styled === "rgb(1, 2, 3)", page.styled);
  check("a style sheet file applies", page.fromFile === "rgb(4, 5, 6)", page.fromFile);

  const revealAsked = await waitFor(() => browser.execute(() => window.__testPage.revealAsked), 10000);
  check(
    "the staged window draws frames before the reveal (no wait for the 2 s fallback)",
    typeof revealAsked === "number" && revealAsked < 1500,
    `first frame ${revealAsked} ms after navigation start`,
  );

  const version = await invoke(browser, "get_app_version");
  check("get_app_version answers the version", version.ok && version.value === "0.3.8", JSON.stringify(version));
  const appVersion = await windowOp(browser, "appVersion");
  check("the appVersion window operation answers the same", appVersion.value === "0.3.8", JSON.stringify(appVersion));

  const linesBefore = stdoutLines().filter((l) => l.startsWith("[Cold Startup Profile]")).length;
  const reveal = await invoke(browser, "close_splashscreen");
  check("close_splashscreen answers null", reveal.ok && reveal.value === null, JSON.stringify(reveal));
  const coldLines = await waitFor(() => {
    const lines = stdoutLines().filter((l) =>
      /^\[Cold Startup Profile\] Process start to workspace reveal: \d+ms \(\d+\.\d\d(s|ms)\)$/.test(l),
    );
    return lines.length > linesBefore ? lines : null;
  }, 5000);
  check("it prints the cold start-up line", Boolean(coldLines), JSON.stringify(stdoutLines()));

  const theme = await invoke(browser, "get_system_theme");
  check("get_system_theme answers dark or light", theme.ok && ["dark", "light"].includes(theme.value), JSON.stringify(theme));

  const cache = await invoke(browser, "clear_app_cache");
  check(
    "clear_app_cache answers a byte count",
    cache.ok && Number.isInteger(cache.value) && cache.value >= 0,
    JSON.stringify(cache),
  );
  const title = await invoke(browser, "set_window_title", { title: "Kestry test" });
  check("set_window_title answers null", title.ok && title.value === null, JSON.stringify(title));

  const unknown = await invoke(browser, "nope");
  check("an unknown command is answered", !unknown.ok && unknown.error === "Command nope not found", JSON.stringify(unknown));
  const refused = await windowOp(browser, "setPosition", { x: 0, y: 0 });
  check(
    "a window operation outside the list is refused",
    !refused.ok && refused.error === "Command setPosition not allowed by ACL",
    JSON.stringify(refused),
  );

  // Move the window by dragging the page's drag region with the real pointer: the page asks
  // for startDragging on pointer-down, then the window follows the pointer until release.
  await waitFor(async () => (await windowOp(browser, "isFocused")).value === true, 5000);
  const before = await browser.getWindowRect();
  const region = await browser.$("#drag-region").getLocation();
  const startX = Math.round(before.x + region.x + 30);
  const startY = Math.round(before.y + region.y + 30);
  await pointer("move", startX, startY);
  await pointer("press", 1);
  const dragStarted = await waitFor(() => browser.execute(() => window.__testPage.dragStarted === true), 3000);
  await pointer("move", startX + 20, startY + 10);
  await pointer("move", startX + 40, startY + 25);
  await sleep(200);
  await pointer("release", 1);
  const after = await waitFor(async () => {
    const rect = await browser.getWindowRect();
    return rect.x === before.x + 40 && rect.y === before.y + 25 ? rect : null;
  }, 3000);
  const dragError = await browser.execute(() => window.__testPage.dragError ?? null);
  check(
    "startDragging moves the window with the pointer",
    dragStarted && Boolean(after),
    `before ${JSON.stringify(before)} after ${JSON.stringify(await browser.getWindowRect())} ` +
      `started ${dragStarted} error ${dragError}`,
  );

  // Navigation away from our origin goes to the opener; the page stays.
  await (await browser.$("#outside-link")).click();
  const opened = await waitFor(
    () => stdoutLines().includes("[Kestry Opener] open https://example.org/kestry-test"),
    5000,
  );
  check("a link away from our origin goes to the opener", opened, JSON.stringify(stdoutLines()));
  await (await browser.$("#new-window-link")).click();
  const openedWindow = await waitFor(
    () => stdoutLines().includes("[Kestry Opener] open https://example.org/new-window"),
    5000,
  );
  check("a link to a new window goes to the opener instead", openedWindow);
  check("the page stays on our origin", (await browser.getUrl()).startsWith("kestry://localhost/"));
  const openFile = await windowOp(browser, "openUrl", { url: "file:///etc/passwd" });
  check("the opener refuses other schemes", !openFile.ok, JSON.stringify(openFile));

  const saved = await invoke(browser, "save_settings", { settings: { networkProhibited: false } });
  check("save_settings answers", saved.ok, JSON.stringify(saved));
  const status = await waitFor(async () => (await pageEvents(browser, "kestry-network-security-status")).length > 0, 5000);
  check("it announces kestry-network-security-status to the page", status);
  // Under WebDriver the only socket of our own is WebKit's inspector server on 127.0.0.1 and
  // the driver's connection to it.
  const scan = await invoke(browser, "refresh_network_security_status");
  const sockets = scan.ok ? scan.value.sockets : [];
  const loopback = (end) => end === null || end.startsWith("127.0.0.1:") || end.startsWith("[::1]:");
  check(
    "the scan lists the program's own loopback sockets only",
    scan.ok && scan.value.listenersCount <= 1 && sockets.every((s) => s.protocol.startsWith("TCP") && loopback(s.localAddress) && loopback(s.remoteAddress)),
    JSON.stringify(scan),
  );

  // A second launch with the same data folder focuses the first window and exits 0.
  await windowOp(browser, "hide");
  const hiddenFocus = await waitFor(async () => (await windowOp(browser, "isFocused")).value === false, 3000);
  check("the hidden window has no focus", hiddenFocus);
  const second = spawn(binary, [], { env, stdio: "ignore" });
  const secondStatus = await new Promise((resolve) => {
    const timer = setTimeout(() => {
      second.kill("SIGKILL");
      resolve("timeout");
    }, 20000);
    second.on("exit", (code) => {
      clearTimeout(timer);
      resolve(code);
    });
  });
  check("a second launch exits with status 0", secondStatus === 0, `status ${secondStatus}`);
  const refocused = await waitFor(async () => (await windowOp(browser, "isFocused")).value === true, 5000);
  check("the first window is shown and focused", refocused);

  // A close request is held back and announced; the page then closes the program.
  const close = await windowOp(browser, "close");
  check("a close request is answered", close.ok, JSON.stringify(close));
  const announced = await waitFor(async () => (await pageEvents(browser, "kestry-close-requested")).length > 0, 3000);
  check("the close request is announced to the page", announced);
  check("the program is still running after the close request", exitStatus() === "");
  // Asked for after this script has answered: the program ends before close_app could reply.
  await browser.execute(() => {
    setTimeout(() => window.__kestryBridge.invoke("close_app"), 50);
  });
  const exited = await waitFor(() => exitStatus(), 10000);
  check("close_app ends the program with status 0", exited === "0", `status '${exited}'`);
}

async function main() {
  let driver = null;
  const guard = setTimeout(() => {
    check("the run finishes within 4 minutes", false);
    finish(driver);
  }, 240000);
  try {
    const started = await startDriver(env);
    driver = started.driver;
    const browser = await openSession(started.port);
    try {
      await runChecks(browser);
    } finally {
      await browser.deleteSession().catch(() => {});
    }
  } catch (error) {
    check("the run completes", false, String(error?.stack ?? error));
  }
  clearTimeout(guard);
  finish(driver);
}

const finish = (driver) => finishRun(driver, work, readRecord);

await main();
