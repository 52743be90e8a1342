#!/usr/bin/env bash
# Tools panel and Home benchmark in the real web view (tools_home_webview_bench.mjs): a cursor
# move in a 500-row table with the table tools listening, and Home drawing 2,000 page cards.
# Runs under its own virtual display and session bus. Not part of .ci/run.
#
#   flock /tmp/bench.lock bench/tools_home_webview.sh [tries]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
e2e=$here/../tests/e2e
if [ ! -d "$e2e/node_modules/webdriverio" ]; then
  (cd "$e2e" && npm ci --ignore-scripts --no-audit --no-fund >/dev/null)
fi
exec xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- node "$here/tools_home_webview_bench.mjs" "${1:-3}" 2>/dev/null
