#!/usr/bin/env bash
# The long convergence run: the multi-device convergence tests of the native suite (devices on
# their own notes, then devices that also write to shared notes, then devices that also edit,
# move and delete each other's notes) with more random steps (20,000 by default) over several
# seeds, one after the other.
#   bench/convergence_long.sh [steps] [seed ...]
# Prints each run's seed, devices, acknowledged edits, entries and time. KESTRY_CONVERGENCE_OTHERS=1
# and KESTRY_CONVERGENCE_ANYWHERE=1 pass through (see tests/tools/convergence_test.cpp). A run
# that receives entries out of order replays every page operation each time, so its time grows
# with the square of its steps.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRY_BUILD_DIR:-$root/build}
cmake --build "$build" -j3 >/dev/null || exit 1
export KESTRY_CONVERGENCE_STEPS=${1:-20000}
shift || true
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
status=0
for seed in "${seeds[@]}"; do
  KESTRY_CONVERGENCE_SEED=$seed nice -n 10 "$build/tests/kestry_tests" \
    --gtest_filter='Convergence.*' 2>&1 |
    grep -E '^convergence:|Failure|KESTRY_CONVERGENCE_SEED|\[  (PASSED|FAILED)'
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
done
exit $status
