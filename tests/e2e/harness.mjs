// What the end-to-end suites share: the check lines and their count, waiting, a free loopback
// port, the driver on 127.0.0.1, a session that starts the program through the recording
// wrapper, and reading what the wrapper recorded.
import { spawn } from "node:child_process";
import { existsSync, readFileSync, rmSync } from "node:fs";
import net from "node:net";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { remote } from "webdriverio";

const here = path.dirname(fileURLToPath(import.meta.url));

export const results = { passed: 0, failed: 0 };
export function check(name, ok, detail = "") {
  if (ok) {
    results.passed += 1;
    console.log(`ok - ${name}`);
  } else {
    results.failed += 1;
    console.log(`not ok - ${name}${detail ? `: ${detail}` : ""}`);
  }
}
export const summary = () => `${results.passed} passed, ${results.failed} failed`;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function waitFor(probe, timeoutMs, stepMs = 100) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) return value;
    await sleep(stepMs);
  }
}

// The wrapper's record of one program run: "<record>.stdout", ".stderr" and ".status".
export function recordReader(record) {
  const read = (suffix) => (existsSync(record + suffix) ? readFileSync(record + suffix, "utf8") : "");
  return { read, exitStatus: () => read(".status").trim() };
}

export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

function portOpen(port) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: "127.0.0.1", port }, () => {
      socket.end();
      resolve(true);
    });
    socket.on("error", () => resolve(false));
  });
}

// WebKitWebDriver on a free loopback port, with the environment the program is to get.
export async function startDriver(env) {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env,
    stdio: ["ignore", "ignore", "inherit"],
  });
  if (!(await waitFor(() => portOpen(port), 10000))) {
    driver.kill("SIGTERM");
    throw new Error("WebKitWebDriver did not start");
  }
  return { port, driver };
}

// A session whose browser is the program under --automation, started through the wrapper.
export async function openSession(port) {
  const browser = await remote({
    hostname: "127.0.0.1",
    port,
    path: "/",
    logLevel: "error",
    connectionRetryCount: 0,
    capabilities: {
      "wdio:enforceWebDriverClassic": true,
      "webkitgtk:browserOptions": {
        binary: path.join(here, "kestry-under-test.sh"),
        args: ["--automation"],
      },
    },
  });
  await browser.setTimeout({ script: 30000 });
  return browser;
}

// Stops the driver, shows the program's standard error after a failure, removes the run's
// folder (kept with KESTRY_E2E_KEEP) and ends with the suite's line.
export function finishRun(driver, work, readRecord) {
  driver?.kill("SIGTERM");
  const stderr = readRecord(".stderr");
  if (results.failed > 0 && stderr) console.log(`[e2e] the program's standard error:\n${stderr.slice(-4000)}`);
  if (!process.env.KESTRY_E2E_KEEP) rmSync(work, { recursive: true, force: true });
  else console.log(work);
  console.log(summary());
  process.exit(results.failed === 0 ? 0 : 1);
}
