#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz, clang with libFuzzer, its own build folder) and runs
# each for the given seconds, all at once, from the seed corpus in tests/fuzz/corpus.
#   scripts/fuzz.sh [seconds per target] [folder for the grown corpora and findings]
# Prints one line per target ("fuzz <target>: ok, <runs> runs in <seconds> s" or a finding) and a
# last line "<passed> passed, <failed> failed"; exits non-zero on any finding. KESTRY_FUZZ_TARGETS
# names a subset; KESTRY_FUZZ_TIMEOUT the seconds one input may run before it counts as a hang
# (60: a loaded machine slows the instrumented code a great deal).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
work=${2:-}
build=${KESTRY_FUZZ_BUILD_DIR:-$root/build-fuzz}
targets=${KESTRY_FUZZ_TARGETS:-json_record command_args page_id front_matter html_to_markdown normalize_markdown
  prepare_attachment import_front_matter logseq_block joplin_split notion_csv archive_entries}

if [ ! -f "$build/build.ninja" ]; then
  CXX=/usr/bin/clang++-14 cmake -S "$root/tests/fuzz" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
fi
cmake --build "$build" || exit 1

if [ -z "$work" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
for target in $targets; do
  mkdir -p "$work/$target/corpus" "$work/$target/findings"
  # The grown corpus comes first: libFuzzer writes new inputs there, never into the seeds.
  "$build/${target}_fuzz" -max_total_time="$seconds" -timeout="${KESTRY_FUZZ_TIMEOUT:-60}" -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$work/$target/findings/" \
    "$work/$target/corpus" "$root/tests/fuzz/corpus/$target" >"$work/$target/log" 2>&1 &
done
wait

passed=0 failed=0
for target in $targets; do
  runs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+)/\1/p' "$work/$target/log")
  # Slow inputs are only reported; crashes, hangs, leaks and memory exhaustion are findings.
  found=$(find "$work/$target/findings" -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' \
    -o -name 'leak-*' | head -n 1)
  if [ -z "$found" ] && [ -n "$runs" ]; then
    echo "fuzz $target: ok, $runs runs in $seconds s"
    passed=$((passed + 1))
  else
    echo "fuzz $target: FINDING (inputs in $work/$target/findings)"
    grep -E 'ERROR|property broken|SUMMARY' "$work/$target/log" | head -n 5
    failed=$((failed + 1))
    trap - EXIT  # keep the findings
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
