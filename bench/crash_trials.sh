#!/usr/bin/env bash
# The long crash run: the crash trials of the native suite with a trial count of its own
# (1,000 by default), shared by the runs that start with mirroring off and on.
#   bench/crash_trials.sh [trials] [seed]
# Prints each run's trials, acknowledged writes and losses.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRY_BUILD_DIR:-$root/build}
"$root/scripts/build.sh" >/dev/null || exit 1
export KESTRY_CRASH_TRIALS=${1:-1000}
[ -z "${2:-}" ] || export KESTRY_CRASH_SEED=$2
"$build/tests/kestry_tests" --gtest_filter='Mirroring/CrashTrials.*' 2>&1 |
  grep -E '^crash trials:|Failure|^trial|\[  (PASSED|FAILED)'
exit "${PIPESTATUS[0]}"
