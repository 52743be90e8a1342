// One save of a 10 MB page written full of distinct hashtags, through the dispatcher as the
// front end calls `save_note`, with Markdown mirroring on (the default). The budget is under a
// second per save.
//
//   build/bench/tags_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "support/app_harness.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPageBytes = 10 * 1024 * 1024;

// "<p>#tag0 #tag1 ...</p>" paragraphs, every tag distinct, up to 10 MB.
std::string page_of_distinct_tags(int edit) {
  std::string html;
  html.reserve(kPageBytes + 64);
  int tag = 0;
  while (html.size() < kPageBytes) {
    html += "<p>";
    for (int i = 0; i < 20; ++i) html += "#tag" + std::to_string(edit) + "x" + std::to_string(tag++) + " ";
    html += "</p>";
  }
  return html;
}

void BM_SaveTenMegabytesOfDistinctTags(benchmark::State& state) {
  const fs::path root =
      fs::temp_directory_path() / ("kestry-tags-bench-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  test::AppHarness app;
  if (auto made = app.call("initialize_new_workspace", {{"workspacePath", root.string()}}); !made) {
    state.SkipWithError(made.message().c_str());
    return;
  }
  int edit = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string content = page_of_distinct_tags(edit++);
    state.ResumeTiming();
    auto saved = app.call("save_note", {{"relativePath", "Tags"}, {"content", content}});
    if (!saved) state.SkipWithError(saved.message().c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPageBytes);
  fs::remove_all(root);
}
BENCHMARK(BM_SaveTenMegabytesOfDistinctTags)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kestry

BENCHMARK_MAIN();
