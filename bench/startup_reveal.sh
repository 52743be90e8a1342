#!/usr/bin/env bash
# Start-up benchmark: time from spawning `kestry` (with an existing configuration) to its
# "[Cold Startup Profile]" reveal line, and from spawning a bare WebKitGTK window on the same
# scheme and page to its first-load line. Prints both medians over the runs and their ratio.
# Runs under its own virtual display and session bus. Not part of .ci/run.
#
#   bench/startup_reveal.sh [runs]      (default 10; KESTRY_BUILD_DIR selects the build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
runs=${1:-10}

if [ -z "${KESTRY_BENCH_INSIDE:-}" ]; then
  export KESTRY_BENCH_INSIDE=1
  exec xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- "$0" "$@" 2>/dev/null
fi

# The program with the same page as the bare window (the front end may be packed into kestry).
kestry=${KESTRY_BENCH_BINARY:-${KESTRY_BUILD_DIR:-$root/build}/kestry-e2e}
page=$root/src/shell/test_page
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -o "$work/bare_webview" "$here/bare_webview.cpp" $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)
export LOCALAPPDATA=$work/data

# Milliseconds from spawn to the first output line matching $2; the process is then stopped.
time_to_line() {
  local pattern=$1
  shift
  local out=$work/out.txt
  : >"$out"
  local start end
  start=$(date +%s%N)
  "$@" >"$out" 2>/dev/null &
  local pid=$!
  until grep -q "$pattern" "$out"; do
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "[bench] $1 ended before printing its line" >&2
      exit 1
    fi
    sleep 0.002
  done
  end=$(date +%s%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# A first run creates the configuration and the web view's folders.
time_to_line '^\[Cold Startup Profile\]' "$kestry" >/dev/null

kestry_times=() bare_times=()
for ((i = 0; i < runs; i++)); do
  kestry_times+=("$(time_to_line '^\[Cold Startup Profile\]' "$kestry")")
  bare_times+=("$(time_to_line '^\[Bare WebView\] first load' "$work/bare_webview" "$page")")
done

kestry_median=$(printf '%s\n' "${kestry_times[@]}" | median)
bare_median=$(printf '%s\n' "${bare_times[@]}" | median)
echo "kestry spawn to reveal line (ms): ${kestry_times[*]}"
echo "bare WebKitGTK window spawn to first load (ms): ${bare_times[*]}"
echo "median kestry: ${kestry_median} ms"
echo "median bare window: ${bare_median} ms"
awk -v k="$kestry_median" -v b="$bare_median" 'BEGIN { printf "ratio: %.2fx (goal: within 1.5x)\n", k / b }'
