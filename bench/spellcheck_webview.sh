#!/usr/bin/env bash
# Spell-check benchmark in the real web view (spellcheck_webview_bench.mjs): the en-US
# dictionary's load to the first underline, the first marking of a note of about 200 KB and
# the marking after one typed word. Runs under its own virtual display and session bus. Not
# part of .ci/run.
#
#   bench/spellcheck_webview.sh [runs] [kilobytes]  (default 20 and 200; KESTRY_BUILD_DIR
#                                                 selects the build, KESTRY_APP_BINARY the program)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
e2e=$here/../tests/e2e
if [ ! -d "$e2e/node_modules/webdriverio" ]; then
  # --ignore-scripts: no package may fetch a browser driver of its own.
  (cd "$e2e" && npm ci --ignore-scripts --no-audit --no-fund >/dev/null)
fi
exec xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- node "$here/spellcheck_webview_bench.mjs" "$@" 2>/dev/null
