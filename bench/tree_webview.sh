#!/usr/bin/env bash
# Page tree benchmark in the real web view (tree_webview_bench.mjs): start to the main screen,
# and the longest frame while a folder of 1,000 pages opens and scrolls, on a workspace of
# 100,000 pages. Runs under its own virtual display and session bus. Not part of .ci/run.
#
#   bench/tree_webview.sh [workspace] [starts]      (default: a new workspace, 3 starts)
#
# Without a workspace, build/bench/scale_bench makes one (100,000 pages, mirroring off; a few
# minutes) and keeps it: its folder is printed, to be given again or removed afterwards.
# KESTRY_BUILD_DIR selects the build, KESTRY_APP_BINARY the program.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${KESTRY_BUILD_DIR:-$here/../build}
e2e=$here/../tests/e2e
workspace=${1:-}
starts=${2:-3}
if [ -z "$workspace" ]; then
  made=$("$build/bench/scale_bench" --pages=100000 --mirroring=off --keep --benchmark_filter=none 2>&1 |
    tee /dev/stderr | sed -nE 's/^\[bench\] kept "([^"]+)".*/\1/p')
  [ -n "$made" ] || { echo "[bench] the workspace was not made" >&2; exit 1; }
  workspace=$made/100000-plain
  echo "[bench] workspace: $workspace (remove $made when done)"
fi
if [ ! -d "$e2e/node_modules/webdriverio" ]; then
  # --ignore-scripts: no package may fetch a browser driver of its own.
  (cd "$e2e" && npm ci --ignore-scripts --no-audit --no-fund >/dev/null)
fi
exec xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- node "$here/tree_webview_bench.mjs" "$workspace" "$starts" 2>/dev/null
