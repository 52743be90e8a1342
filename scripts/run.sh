#!/usr/bin/env bash
# Sets up, builds and starts the desktop program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRY_BUILD_DIR:-$root/build}
"$root/scripts/setup.sh"
"$root/scripts/frontend.sh"
"$root/scripts/build.sh"
if [ -x "$build/kestry" ]; then
  exec "$build/kestry" "$@"
fi
echo "[run] built; the desktop program is not part of this build yet"
