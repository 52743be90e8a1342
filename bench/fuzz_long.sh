#!/usr/bin/env bash
# The long fuzz run: every target for the given seconds (an hour by default), all at once,
# growing a corpus kept between runs in build-fuzz/long/ (or the folder given second).
#   bench/fuzz_long.sh [seconds per target] [folder]
# Each finding is a fault: mend it and add its input to tests/fuzz/corpus/<target>/.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-3600}
folder=${2:-${KESTRY_FUZZ_BUILD_DIR:-$root/build-fuzz}/long}
mkdir -p "$folder"
# An hour-long run on a shared machine meets long stalls: only a stuck input is a hang.
export KESTRY_FUZZ_TIMEOUT=${KESTRY_FUZZ_TIMEOUT:-1200}
start=$(date +%s)
"$root/scripts/fuzz.sh" "$seconds" "$folder"
status=$?
echo "fuzz time: $(( ($(date +%s) - start) )) s of wall time per target"
exit $status
