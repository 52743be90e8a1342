#!/usr/bin/env bash
# Frame benchmark of the editor's insert menus in the real web view (menu_frames_bench.mjs):
# each menu's key split into its handling, its frame's work and the frame clock, beside the
# floor of a change that costs nothing, on a short note and on a note of about 200 KB. Runs
# under its own virtual display and session bus. Not part of .ci/run.
#
#   bench/menu_frames.sh [runs] [kilobytes]  (default 20 and 200; KESTRY_BUILD_DIR selects the
#                                             build, KESTRY_APP_BINARY the program)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
e2e=$here/../tests/e2e
if [ ! -d "$e2e/node_modules/webdriverio" ]; then
  # --ignore-scripts: no package may fetch a browser driver of its own.
  (cd "$e2e" && npm ci --ignore-scripts --no-audit --no-fund >/dev/null)
fi
exec xvfb-run -a -s "-screen 0 1400x900x24" dbus-run-session -- node "$here/menu_frames_bench.mjs" "$@" 2>/dev/null
