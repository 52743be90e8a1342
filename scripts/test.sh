#!/usr/bin/env bash
# Sets up, builds and runs every test suite, then prints one line that sums them all.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRY_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh" || exit 1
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

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
