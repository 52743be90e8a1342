// One save of a 10 MB page written full of distinct hashtags: the body of `save_note`, called
// directly (the harness gives a command five seconds), with Markdown mirroring on. The budget
// is under a second per save. The second case saves such a page again with its tags as they
// were, as an edit of its text does. Such a page's tag links and full-text row are written after
// the save by the page indexer, which the first two cases wait for outside their timing; the
// third times a save and that indexing both, until the page's rows are all there.
//
//   build/bench/tags_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "db/page_indexer.h"
#include "support/app_harness.h"
#include "workspace/mirroring_mode.h"
#include "workspace/pages/page_store.h"

namespace kestry {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPageBytes = 10 * 1024 * 1024;
constexpr int kSaves = 3;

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

// A folder of its own per repetition: the host keeps the last workspace's connection open.
std::optional<fs::path> new_workspace(test::AppHarness& app, benchmark::State& state) {
  static int run = 0;
  const fs::path root =
      fs::temp_directory_path() /
      ("kestry-tags-bench-" + std::to_string(::getpid()) + "-" + std::to_string(run++));
  fs::remove_all(root);
  fs::create_directories(root);
  if (auto made = app.call("initialize_new_workspace", {{"workspacePath", root.string()}}); !made) {
    state.SkipWithError(made.message().c_str());
    return std::nullopt;
  }
  if (auto on = workspace::set_markdown_mirroring_mode(root.string(), "normal"); !on) {
    state.SkipWithError(on.message().c_str());
    return std::nullopt;
  }
  return root;
}

// The page indexer's work of the last save done, and the log folded back after it (which holds
// writers off while it runs), so that a timed save meets nothing left from the one before.
void settle() {
  db::wait_for_page_indexer();
  std::this_thread::sleep_for(std::chrono::seconds(2));
}

Status save(const fs::path& root, const std::string& content) {
  return workspace::pages::save_page_content(root.string(), "Tags", content,
                                             workspace::pages::CoverChange::keep(),
                                             workspace::pages::CoverChange::keep());
}

// Each save brings tags the page did not have, as a new page of them would. With
// `until_indexed` the page indexer's work is timed too; else it is waited for untimed.
void save_new_tags(benchmark::State& state, bool until_indexed) {
  test::AppHarness app;
  const std::optional<fs::path> made = new_workspace(app, state);
  if (!made) return;
  const fs::path& root = *made;
  std::vector<std::string> contents;
  for (int edit = 0; edit < kSaves; ++edit) contents.push_back(page_of_distinct_tags(edit));
  size_t next = 0;
  for (auto _ : state) {
    if (auto saved = save(root, contents[next++]); !saved) {
      state.SkipWithError(saved.message().c_str());
      break;
    }
    if (until_indexed) {
      db::wait_for_page_indexer();
      continue;
    }
    state.PauseTiming();
    settle();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPageBytes);
  fs::remove_all(root);
}

void BM_SaveTenMegabytesOfDistinctTags(benchmark::State& state) { save_new_tags(state, false); }
BENCHMARK(BM_SaveTenMegabytesOfDistinctTags)->Unit(benchmark::kMillisecond)->Iterations(kSaves);

void BM_SaveTenMegabytesOfDistinctTagsUntilTheirLinksAreWritten(benchmark::State& state) {
  save_new_tags(state, true);
}
BENCHMARK(BM_SaveTenMegabytesOfDistinctTagsUntilTheirLinksAreWritten)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kSaves);

void BM_SaveTenMegabytesOfTheSameTagsAgain(benchmark::State& state) {
  test::AppHarness app;
  const std::optional<fs::path> made = new_workspace(app, state);
  if (!made) return;
  const fs::path& root = *made;
  const std::string page = page_of_distinct_tags(0);
  if (auto first = save(root, page); !first) {
    state.SkipWithError(first.message().c_str());
    return;
  }
  settle();
  int edit = 0;
  for (auto _ : state) {
    if (auto saved = save(root, page + "<p>edit " + std::to_string(edit++) + "</p>"); !saved) {
      state.SkipWithError(saved.message().c_str());
      break;
    }
    state.PauseTiming();
    settle();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPageBytes);
  fs::remove_all(root);
}
BENCHMARK(BM_SaveTenMegabytesOfTheSameTagsAgain)->Unit(benchmark::kMillisecond)->Iterations(kSaves);

}  // namespace
}  // namespace kestry

BENCHMARK_MAIN();
