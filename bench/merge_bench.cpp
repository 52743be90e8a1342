// Merging two versions of a 1,500-line note in which both sides changed lines all through the
// note, with the version both started from and without it, one where both sides rewrote every
// line, and one where both added all their lines at one place. A merge must take under a second.
//
//   build/bench/merge_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "sync/merger.h"

namespace kestry {
namespace {

constexpr int kLines = 1'500;

// Every line of the note, those at multiples of `every` rewritten by `side`.
std::string note(int every, const char* side) {
  std::string text;
  for (int k = 0; k < kLines; ++k) {
    text += "line " + std::to_string(k) + " of a note that is long enough to look like prose";
    if (every > 0 && k % every == 0) text += std::string(" changed by ") + side;
    text += '\n';
  }
  return text;
}

void run(benchmark::State& state, const std::optional<std::string>& base, int local_every = 3,
         int remote_every = 5) {
  const std::string local = note(local_every, "local");
  const std::string remote = note(remote_every, "remote");
  for (auto _ : state) {
    benchmark::DoNotOptimize(sync::merge_three_way(base, local, "0000018c00000-0000-dev_a", remote,
                                                   "0000018c00001-0000-dev_b"));
  }
}

void BM_MergeWithBase(benchmark::State& state) { run(state, note(0, "")); }
void BM_MergeWithoutBase(benchmark::State& state) { run(state, std::nullopt); }
// Both sides rewrote every line: nothing in common, one conflict stretch over the whole note.
void BM_MergeEveryLineChanged(benchmark::State& state) { run(state, note(0, ""), 1, 1); }
// Both sides added all their lines at one place: the two insertions are interleaved line by line.
void BM_MergeBothInsertedAtOnePlace(benchmark::State& state) { run(state, std::string(), 1, 1); }

BENCHMARK(BM_MergeWithBase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeWithoutBase)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeEveryLineChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeBothInsertedAtOnePlace)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestry

BENCHMARK_MAIN();
