#!/usr/bin/env bash
# Sets up, builds and runs every test suite, then prints one line that sums them all.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRY_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh" || exit 1
"$root/scripts/frontend.sh" || exit 1
"$root/scripts/build.sh" || exit 1

passed=0 failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# Native suite.
(cd "$build" && ctest --output-on-failure -j"$(nproc)" --timeout 300) 2>&1 | tee "$log"
native_total=$(sed -nE 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\2/p' "$log" | tail -n1)
native_failed=$(sed -nE 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\1/p' "$log" | tail -n1)
if [ -z "$native_total" ]; then
  echo "[test] the native suite gave no summary" >&2
  failed=$((failed + 1))
else
  passed=$((passed + native_total - native_failed))
  failed=$((failed + native_failed))
fi

# Fuzz targets, 30 s each (all at once): each target counts as one test.
"$root/scripts/fuzz.sh" 30 2>&1 | tee "$log"
fuzz_line=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -n1)
if [ -z "$fuzz_line" ]; then
  echo "[test] the fuzz targets gave no summary" >&2
  failed=$((failed + 1))
else
  passed=$((passed + $(echo "$fuzz_line" | cut -d' ' -f1)))
  failed=$((failed + $(echo "$fuzz_line" | cut -d' ' -f3)))
fi

# The layering check and the other tests of the scripts (node's test runner).
node --test "$root/scripts/" 2>&1 | tee "$log"
scripts_passed=$(sed -nE 's/^# pass ([0-9]+)$/\1/p' "$log" | tail -n1)
scripts_failed=$(sed -nE 's/^# fail ([0-9]+)$/\1/p' "$log" | tail -n1)
if [ -z "$scripts_passed" ]; then
  echo "[test] the scripts' suite gave no summary" >&2
  failed=$((failed + 1))
else
  passed=$((passed + scripts_passed))
  failed=$((failed + ${scripts_failed:-0}))
fi

# Front-end type check: counts as one test.
if (cd "$root/frontend" && npx svelte-kit sync && npx svelte-check --tsconfig ./tsconfig.json --output machine) >"$log" 2>&1; then
  passed=$((passed + 1))
else
  cat "$log"
  echo "[test] svelte-check found errors" >&2
  failed=$((failed + 1))
fi

# Front-end suite (Vitest).
(cd "$root/frontend" && NO_COLOR=1 npx vitest run) 2>&1 | tee "$log"
fe_line=$(grep -E '^ +Tests +' "$log" | tail -n1)
fe_passed=$(echo "$fe_line" | grep -oE '[0-9]+ passed' | grep -oE '[0-9]+' || true)
fe_failed=$(echo "$fe_line" | grep -oE '[0-9]+ failed' | grep -oE '[0-9]+' || true)
if [ -z "$fe_line" ]; then
  echo "[test] the front-end suite gave no summary" >&2
  failed=$((failed + 1))
else
  passed=$((passed + ${fe_passed:-0}))
  failed=$((failed + ${fe_failed:-0}))
fi

# End-to-end suite: the real program under a virtual display.
bash "$root/tests/e2e/run.sh" 2>&1 | tee "$log"
e2e_line=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -n1)
if [ -z "$e2e_line" ]; then
  echo "[test] the end-to-end suite gave no summary" >&2
  failed=$((failed + 1))
else
  passed=$((passed + $(echo "$e2e_line" | cut -d' ' -f1)))
  failed=$((failed + $(echo "$e2e_line" | cut -d' ' -f3)))
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
