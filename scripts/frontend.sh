#!/usr/bin/env bash
# Installs the front end's npm packages (only when the lockfile changed since the last install)
# and builds the web UI into frontend/build/, which the native build packs into the program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fe=$root/frontend
stamp=$fe/node_modules/.kestry-lock.sha256
want=$(sha256sum "$fe/package-lock.json" | cut -d' ' -f1)
if [ ! -f "$stamp" ] || [ "$(cat "$stamp")" != "$want" ]; then
  npm --prefix "$fe" ci --no-audit --no-fund
  echo "$want" >"$stamp"
fi
if [ "${1:-}" != "--install-only" ]; then
  npm --prefix "$fe" run build
fi
