#!/usr/bin/env bash
# The long fuzz run: every target for the given seconds (an hour by default), all at once,
# growing a corpus kept between runs in build-fuzz/long/ (or the folder given second).
#   bench/fuzz_long.sh [seconds per target] [folder]
# With KESTRY_FUZZ_CPU=1 the seconds are each target's own CPU time, not wall time: on a shared
# machine a target that waits for a core would otherwise get far less than its hour. Each target
# is stopped (SIGINT, so libFuzzer still prints its final figures) once it has used them.
# Each finding is a fault: mend it and add its input to tests/fuzz/corpus/<target>/.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-3600}
folder=${2:-${KESTRY_FUZZ_BUILD_DIR:-$root/build-fuzz}/long}
build=${KESTRY_FUZZ_BUILD_DIR:-$root/build-fuzz}
mkdir -p "$folder"
# An hour-long run on a shared machine meets long stalls: only a stuck input is a hang.
export KESTRY_FUZZ_TIMEOUT=${KESTRY_FUZZ_TIMEOUT:-1200}
start=$(date +%s)

cpu_seconds() {  # user + system time of a process, in whole seconds
  awk -v tick="$(getconf CLK_TCK)" '{ sub(/^.*\) /, ""); print int(($12 + $13) / tick) }' \
    "/proc/$1/stat" 2>/dev/null
}

if [ "${KESTRY_FUZZ_CPU:-0}" = 1 ]; then
  # Wall time is only an upper bound here; the watcher ends each target at its CPU budget.
  "$root/scripts/fuzz.sh" "$((seconds * 8))" "$folder" &
  runner=$!
  declare -A done_at=()
  while kill -0 "$runner" 2>/dev/null; do
    for pid in $(pgrep -f "^$build/[a-z_]+_fuzz " || true); do
      [ -n "${done_at[$pid]:-}" ] && continue
      used=$(cpu_seconds "$pid")
      if [ -n "$used" ] && [ "$used" -ge "$seconds" ]; then
        name=$(basename "$(awk '{print $1}' "/proc/$pid/cmdline" 2>/dev/null | tr '\0' ' ' | cut -d' ' -f1)")
        kill -INT "$pid" 2>/dev/null
        done_at[$pid]=1
        echo "fuzz cpu: $name stopped after $used s of CPU, $(( $(date +%s) - start )) s of wall time"
      fi
    done
    sleep 5
  done
  wait "$runner"
  status=$?
else
  "$root/scripts/fuzz.sh" "$seconds" "$folder"
  status=$?
fi
echo "fuzz time: $(( ($(date +%s) - start) )) s of wall time"
exit $status
