#!/usr/bin/env bash
# Two installations kept in step by two Syncthing instances on loopback, run again and again:
# the pair test of the native suite, repeated to find what a single run seldom meets.
#   bench/syncthing_pair.sh [runs]
# Prints each run's phases and a count of failures at the end.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRY_BUILD_DIR:-$root/build}
cmake --build "$build" -j3 >/dev/null || exit 1
runs=${1:-20}
failed=0
for run in $(seq 1 "$runs"); do
  if "$build/tests/kestry_tests" --gtest_filter='SyncthingPair.*' \
      >"$build/syncthing_pair.$run.log" 2>&1; then
    echo "run $run: passed"
  else
    failed=$((failed + 1))
    echo "run $run: FAILED (log: $build/syncthing_pair.$run.log)"
  fi
done
echo "$((runs - failed)) of $runs runs passed"
[ "$failed" -eq 0 ]
