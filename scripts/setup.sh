#!/usr/bin/env bash
# Installs what the build and the tests need, and only what is missing: apt runs only when
# dpkg-query shows a package absent. Node.js comes with the machine, never from apt.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

missing_from() {
  local list=$1 pkg
  grep -vE '^\s*(#|$)' "$list" | while read -r pkg; do
    if [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]; then
      echo "$pkg"
    fi
  done
}

plain=$(missing_from "$here/apt-packages.txt")
recommended=$(missing_from "$here/apt-packages-recommends.txt")
if [ -n "$plain$recommended" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "[setup] missing packages: $plain $recommended (run as root to install them)" >&2
    exit 1
  fi
  echo "[setup] installing: $plain $recommended"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  # shellcheck disable=SC2086
  [ -z "$plain" ] || apt-get install -y -qq --no-install-recommends $plain
  # shellcheck disable=SC2086
  [ -z "$recommended" ] || apt-get install -y -qq $recommended
fi

if ! command -v node >/dev/null 2>&1; then
  echo "[setup] Node.js 20.19 or newer is needed and was not found (it comes with the machine, not from apt)" >&2
  exit 1
fi
node_version=$(node --version | sed 's/^v//')
IFS=. read -r major minor _ <<<"$node_version"
if [ "$major" -lt 20 ] || { [ "$major" -eq 20 ] && [ "$minor" -lt 19 ]; }; then
  echo "[setup] Node.js $node_version is too old: 20.19 or newer is needed" >&2
  exit 1
fi
