#!/usr/bin/env bash
# Runs the desktop program's end-to-end tests under a virtual display and a session bus of
# their own. Ends with one line "N passed, N failed".
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# The program with the shell's test page packed in (the front end may be packed into kestry).
export KESTRY_BINARY=${KESTRY_BINARY:-${KESTRY_BUILD_DIR:-$root/build}/kestry-e2e}

if [ ! -x "$KESTRY_BINARY" ]; then
  echo "[e2e] the program was not found at $KESTRY_BINARY" >&2
  echo "0 passed, 1 failed"
  exit 1
fi
if [ ! -d "$here/node_modules/webdriverio" ]; then
  # --ignore-scripts: no package may fetch a browser driver of its own.
  if ! (cd "$here" && npm ci --ignore-scripts --no-audit --no-fund >/dev/null); then
    echo "[e2e] installing the test packages failed" >&2
    echo "0 passed, 1 failed"
    exit 1
  fi
fi
# Real pointer input for the window-move check (see x_pointer.c).
tools=$(mktemp -d)
trap 'rm -rf "$tools"' EXIT
if ! cc -O1 -o "$tools/x-pointer" "$here/x_pointer.c" -lX11 -lXtst; then
  echo "[e2e] building x-pointer failed" >&2
  echo "0 passed, 1 failed"
  exit 1
fi
export KESTRY_X_POINTER="$tools/x-pointer"
# Each suite ends with its own "N passed, N failed"; the run ends with their sum.
total_passed=0
total_failed=0
run_once() {
  xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- node "$here/$1" 2>&1 | tee "$2" |
    grep -v -x '[0-9]* passed, [0-9]* failed'
}
run_suite() {
  local out="$tools/$1.out" line
  run_once "$1" "$out"
  line=$(grep -x '[0-9]* passed, [0-9]* failed' "$out" | tail -n 1)
  # WebKit's web process has crashed now and then, in its painting, where the same suite passes
  # on every other run (twice in a row once, in one suite): a suite that failed after such a
  # crash runs again, up to twice, and the last result counts. A failure without a crash, or a
  # third crash, fails the run. The program says so on its own output; where the driver started
  # it, only the driver's answer tells ("session deleted because of page crash or hang").
  local again
  for again in 1 2; do
    if [ "${line##* passed, }" = "0 failed" ] || ! grep -qE 'the web process ended \(reason 0\)|page crash or hang' "$out"; then
      break
    fi
    echo "[e2e] $1: the web process crashed in a failed run; the suite runs again"
    run_once "$1" "$out"
    line=$(grep -x '[0-9]* passed, [0-9]* failed' "$out" | tail -n 1)
  done
  if [ -z "$line" ]; then
    echo "[e2e] $1 ended without a result line"
    total_failed=$((total_failed + 1))
    return
  fi
  set -- $line
  total_passed=$((total_passed + $1))
  total_failed=$((total_failed + $3))
}
run_suite shell.e2e.mjs
# The real front end, packed into kestry (KESTRY_BINARY above is the test-page program).
export KESTRY_APP_BINARY=${KESTRY_APP_BINARY:-$(dirname "$KESTRY_BINARY")/kestry}
run_suite frontend.e2e.mjs
run_suite editor.e2e.mjs
run_suite editor-nodes.e2e.mjs
run_suite editor-menus.e2e.mjs
run_suite editor-tools.e2e.mjs
run_suite shell-menus.e2e.mjs
run_suite spelling.e2e.mjs
run_suite image-library.e2e.mjs
run_suite onboarding.e2e.mjs
run_suite models.e2e.mjs
run_suite assistant.e2e.mjs
run_suite first-use.e2e.mjs
run_suite note-format.e2e.mjs
run_suite planner.e2e.mjs
run_suite tools-home.e2e.mjs
run_suite settings.e2e.mjs
run_suite network-feedback.e2e.mjs
run_suite vault.e2e.mjs
run_suite importer.e2e.mjs
echo "$total_passed passed, $total_failed failed"
[ "$total_failed" -eq 0 ]
