// What the web-view benchmarks share around their measurement: a workspace prepared through
// the headless host, one driver, one program session running `measure`, and the run's folder
// removed whatever happened. A failure is printed and sets the exit code.
import { rmSync } from "node:fs";
import { startDriver } from "../tests/e2e/harness.mjs";
import { prepareWorkspace, programMissing, programSession } from "../tests/e2e/program.mjs";

export async function runBenchSession(run, fixture, measure) {
  let driver = null;
  try {
    const missing = programMissing(run);
    if (missing) throw new Error(missing);
    const prepared = prepareWorkspace(run, fixture);
    if (!prepared.ok) throw new Error(`the workspace could not be prepared: ${prepared.output}`);
    const started = await startDriver(run.env);
    driver = started.driver;
    await programSession(run, started.port, measure);
  } catch (error) {
    console.log(`[bench] ${error?.stack ?? error}`);
    process.exitCode = 1;
  }
  // The end of the session has stopped the program.
  driver?.kill("SIGTERM");
  rmSync(run.work, { recursive: true, force: true });
}

// The page "Bench" beside `count` empty pages spread over 40 folders: a tree of the size the
// menus and the picker walk.
export function benchPageTree(count) {
  const folders = Array.from({ length: 40 }, (_, f) => ({ cmd: "create_note", args: { relativePath: `Area ${f}`, isFolder: true } }));
  const pages = Array.from({ length: count }, (_, i) => ({
    cmd: "create_note",
    args: { relativePath: `Area ${i % 40}/Page ${i}`, isFolder: false },
  }));
  return [{ cmd: "create_note", args: { relativePath: "Bench", isFolder: false } }, ...folders, ...pages];
}
