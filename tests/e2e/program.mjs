// The real program with the real front end, as its suites and benchmarks drive it: a run's
// folder and environment, a workspace prepared through the headless host, the workspace's
// database, the main screen, the page tree's rows, the page editor, and sessions that end
// through the page's own close button.
import { execFileSync, spawnSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { existsSync, mkdirSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { check, finishRun, openSession, recordReader, startDriver, waitFor } from "./harness.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
const buildDir = process.env.KESTRY_BUILD_DIR ?? path.join(root, "build");

// A run: its own folder (a lower-case name, so that a workspace under it has a lower-case
// path), data folder and wrapper record, and the workspace <folder>/parent/<workspaceName>.
export function programRun(prefix, workspaceName) {
  const work = path.join(os.tmpdir(), `${prefix}${randomBytes(6).toString("hex")}`);
  mkdirSync(work, { recursive: false, mode: 0o700 });
  const record = path.join(work, "kestry");
  const binary = process.env.KESTRY_APP_BINARY ?? path.join(buildDir, "kestry");
  const workspaceRoot = path.join(work, "parent", workspaceName);
  return {
    work,
    record,
    binary,
    invokeBinary: path.join(buildDir, "kestry-invoke"),
    artifacts: path.join(buildDir, "e2e-artifacts"),
    workspaceRoot,
    database: path.join(workspaceRoot, ".kestry", "kestry.db"),
    env: { ...process.env, LOCALAPPDATA: path.join(work, "data"), KESTRY_BINARY: binary, KESTRY_E2E_RECORD: record },
    ...recordReader(record),
  };
}

export const programMissing = (run) =>
  [run.binary, run.invokeBinary].filter((file) => !existsSync(file)).map((file) => `${file} was not found`).join("; ");

// Runs command lines through the headless host with the run's data folder. Answers
// { ok, answers, output }: ok when every line was answered without an error.
export function invokeHeadless(run, lines) {
  const input = lines.map((l, i) => JSON.stringify({ ...l, id: i + 1 })).join("\n") + "\n";
  const done = spawnSync(run.invokeBinary, [], { env: run.env, input, encoding: "utf8" });
  const answers = done.stdout.split("\n").filter(Boolean).map((l) => JSON.parse(l)).filter((l) => "id" in l);
  const ok = done.status === 0 && answers.length === lines.length && answers.every((a) => a.ok);
  return { ok, answers, output: done.stdout + done.stderr };
}

// The workspace with Markdown mirroring on and onboarding done, then the caller's own lines.
export function prepareWorkspace(run, lines = []) {
  mkdirSync(path.dirname(run.workspaceRoot), { recursive: true });
  return invokeHeadless(run, [
    {
      cmd: "create_workspace_at_path",
      args: { parentDirectory: path.dirname(run.workspaceRoot), workspaceName: path.basename(run.workspaceRoot) },
    },
    { cmd: "save_settings", args: { settings: { markdownGenerationFrequency: "normal", hasCompletedOnboarding: true } } },
    ...lines,
  ]);
}

// One column of a query on the workspace's database, a row a line. The program holds the
// database open; the query waits out its write locks.
export function sqliteColumn(run, sql) {
  const out = execFileSync("sqlite3", ["-readonly", "-cmd", ".timeout 3000", run.database, sql], {
    encoding: "utf8",
    stdio: ["ignore", "pipe", "pipe"],
  });
  return out.split("\n").filter(Boolean);
}

// The stored content of a page, exactly (the text goes through hex); null without a row.
export function storedContent(run, id) {
  const hex = sqliteColumn(run, `SELECT hex(CAST(content AS BLOB)) FROM pages WHERE id = '${id.replaceAll("'", "''")}'`);
  return hex.length === 0 ? null : Buffer.from(hex[0], "hex").toString("utf8");
}

// The tooltip layer moves a hovered button's title to data-kestry-title.
export const titled = (name) => `button[title="${name}"], button[data-kestry-title="${name}"]`;

// Waits for the main screen; every window title seen on the way goes into `titles`.
export async function mainScreen(browser, titles = []) {
  return waitFor(async () => {
    titles.push(await browser.getTitle());
    return browser.execute(() => Boolean(document.querySelector('button[title="Create Page"], button[data-kestry-title="Create Page"]')));
  }, 30000);
}

export async function clickRow(browser, rowPath, init = {}) {
  return browser.execute(
    (rowPath, init) => {
      const row = document.querySelector(`[data-tree-path="${CSS.escape(rowPath)}"]`);
      if (!row) return false;
      row.dispatchEvent(new MouseEvent(init.type ?? "click", { bubbles: true, cancelable: true, button: 0, ...init }));
      return true;
    },
    rowPath,
    init,
  );
}

// Ends the session through the page's appClose; answers the recorded exit status.
export async function closeThroughPage(run, browser) {
  await browser.execute(() => {
    setTimeout(() => document.querySelector('button[aria-label="Close Window"]')?.click(), 50);
  });
  return waitFor(() => run.exitStatus(), 15000);
}

// One session of the program: `body(browser)`, a screenshot when it throws, then the end of
// the session (the program has ended through closeThroughPage by then, or ends with it).
export async function programSession(run, port, body) {
  rmSync(`${run.record}.status`, { force: true });
  const browser = await openSession(port);
  try {
    await body(browser);
  } catch (error) {
    mkdirSync(run.artifacts, { recursive: true });
    await browser.saveScreenshot(path.join(run.artifacts, `failed-${body.name}.png`)).catch(() => {});
    throw error;
  } finally {
    await browser.deleteSession().catch(() => {});
  }
}

// A suite against the program: a guard that ends the run after three minutes, the program's
// presence, `before` (set-up that may throw), the workspace `fixture` prepared through the
// headless host, one driver for the whole suite and `body(port)`. Any failure is one failed
// check, and the run always ends with its record read and the driver stopped.
export async function runProgramSuite(run, body, { fixture, before } = {}) {
  let driver = null;
  const guard = setTimeout(() => {
    check("the run finishes within 3 minutes", false);
    finishRun(driver, run.work, run.read);
  }, 180000);
  try {
    const missing = programMissing(run);
    if (missing) throw new Error(missing);
    before?.();
    if (fixture) {
      const prepared = prepareWorkspace(run, fixture);
      check("the fixture workspace is prepared through the headless host", prepared.ok, prepared.output);
      if (!prepared.ok) throw new Error("no fixture");
    }
    const started = await startDriver(run.env);
    driver = started.driver;
    await body(started.port);
  } catch (error) {
    check("the run completes", false, String(error?.stack ?? error));
  }
  clearTimeout(guard);
  finishRun(driver, run.work, run.read);
}

// Shows the page in a theme without going through the settings: the root's class and its
// colour scheme, as the theme controller sets them.
export function showTheme(browser, theme) {
  return browser.execute((theme) => {
    document.documentElement.classList.toggle("dark", theme === "dark");
    document.documentElement.style.colorScheme = theme;
  }, theme);
}
