// The assistant's workspace context on a generated workspace of 10,000 pages (the page shape
// of scale_bench: about 2 KB of the editor's HTML, 1,000 folders), 5,000 tasks and 2,000
// events: `gather_scope_context` in each scope mode and Oskel's context report, each beside a
// floor in the same run, the same statements run bare on one open connection (no maps, no
// ranking, no rendering).
//
//   build/bench/scope_context_bench --benchmark_repetitions=7 --benchmark_report_aggregates_only=true
//
// The rows are written with plain SQL (pages with their full-text rows, tasks and events
// spread over the pages and a window of days around now, tag links); nothing here goes through
// the commands, as only the reading side is measured. Never part of the test run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ai/context_inspector.h"
#include "ai/scope_context.h"
#include "context_workspace.h"

namespace kestry {
namespace {

using bench::page_id;
using bench::workspace;

ai::ScopeRequest request_for(const std::string& mode) {
  ai::ScopeRequest r;
  r.scope_mode = mode;
  r.active_page_id = page_id(10);
  r.open_tab_ids = {page_id(10), page_id(11), page_id(20), page_id(30)};
  r.manual_scope_page_ids = {page_id(10)};
  return r;
}

void BM_Gather(benchmark::State& state, std::string mode) {
  const auto& root = workspace().root();
  const ai::ScopeRequest request = request_for(mode);
  const ai::Now now = ai::current_now();
  for (auto _ : state) {
    auto context = ai::gather_scope_context(root, request, "budget plans for the quarter", now);
    if (!context) state.SkipWithError(context.message().c_str());
    benchmark::DoNotOptimize(context);
  }
}
BENCHMARK_CAPTURE(BM_Gather, everything, std::string("everything"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gather, follow_me, std::string("follow_me"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gather, manual, std::string("manual"))->Unit(benchmark::kMillisecond);

void BM_InspectorReport(benchmark::State& state) {
  const auto& root = workspace().root();
  auto payload = ai::read_ai_payload(Json{{"prompt", "budget plans for the quarter"},
                                          {"title", page_id(10)},
                                          {"pageContext", "some text"},
                                          {"mentionedPages", Json::array({page_id(30)})}});
  const ai::Now now = ai::current_now();
  for (auto _ : state) {
    auto report = ai::build_context_inspector_report(root, *payload, 4096, now);
    benchmark::DoNotOptimize(report);
  }
}
BENCHMARK(BM_InspectorReport)->Unit(benchmark::kMillisecond);

// The gatherer's statements, bare: prepared and stepped to the end on one connection.
void BM_FloorStatements(benchmark::State& state) {
  auto conn = db::open_workspace_db(workspace().root());
  for (auto _ : state) benchmark::DoNotOptimize(bench::run_floor_statements(*conn));
}
BENCHMARK(BM_FloorStatements)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestry

BENCHMARK_MAIN();
