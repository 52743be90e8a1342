// A reply of Oskel on the 10,000-page workspace of the context benchmarks: from `ai_generate`
// to the first piece (Oskel has no formulation wait and its first piece goes out before any
// delay, so nothing is taken off for the designed delay), beside the context report alone (the
// inspector's share) and the floor of the gatherer's statements run bare on one connection; and
// the abort latency, from `ai_abort` during a one-second piece delay to the closing event.
//
//   flock /tmp/bench.lock build/bench/generation_bench --benchmark_repetitions=7 \
//     --benchmark_report_aggregates_only=true
//
// Runs on real threads, the real clock and the real sleeper; no slot registry (no model is
// loaded); the console goes nowhere. Never part of the test run.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "ai/context_inspector.h"
#include "ai/generation_command.h"
#include "ai/generation_run.h"
#include "context_workspace.h"
#include "platform/freed_memory.h"

namespace kestry {
namespace {

using bench::page_id;
using bench::workspace;
using Clock = std::chrono::steady_clock;

Json request_json() {
  return Json{{"prompt", "create a task for Budget review"},
              {"model", "oskel"},
              {"device", "cpu"},
              {"title", page_id(10)},
              {"pageContext", "some text"},
              {"openTabIds", Json::array({page_id(10), page_id(11), page_id(20)})},
              {"mentionedPages", Json::array({page_id(30)})}};
}

// Waits for the first piece and for the closing event of one job.
class Watch {
 public:
  void event(const Json& payload) {
    std::lock_guard lock(mutex_);
    if (payload.contains("token")) {
      if (!first_) first_ = Clock::now();
    } else if (payload.contains("done") || payload.contains("cancelled")) {
      if (!closed_) closed_ = Clock::now();
    }
    changed_.notify_all();
  }
  Clock::time_point first() { return wait(first_); }
  Clock::time_point closed() { return wait(closed_); }

 private:
  Clock::time_point wait(std::optional<Clock::time_point>& at) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return at.has_value(); });
    return *at;
  }
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Clock::time_point> first_;
  std::optional<Clock::time_point> closed_;
};

struct Generation {
  explicit Generation(std::uint64_t delay_ms) {
    config.workspace_path = workspace().root();
    hardware.token_delay_oskel_ms = delay_ms;
    hardware.calibrated_oskel_context = 4096;
    env.emit = [this](std::string_view, const Json& payload) { watch.event(payload); };
    env.hardware = [this] { return hardware; };
    env.find_model = [](std::string_view) { return std::filesystem::path("/dev/null"); };
    env.start_thread = [this](std::function<void()> body) -> Status {
      thread = std::thread(std::move(body));
      return {};
    };
    env.run = [this](const ai::GenerationJob& job) {
      ai::GenerationEnvironment run_env;
      run_env.emit = env.emit;
      run_env.console = &console;
      ai::run_ai_generation(run_env, job);
    };
  }
  ~Generation() {
    if (thread.joinable()) thread.join();
  }

  config::AppConfig config;
  ai::HardwareProfile hardware;
  std::ofstream nowhere{"/dev/null"};
  ai::AiConsole console{nowhere, false};
  ai::GenerateEnvironment env;
  Watch watch;
  std::thread thread;
};

// From the command to its first piece; the reply is aborted there.
Clock::duration generate_to_first_piece(const ai::AiPayload& payload) {
  Generation g(1);
  const auto start = Clock::now();
  ai::ai_generate(g.env, g.config, payload);
  const auto first = g.watch.first();
  ai::raise_generation_abort();
  g.watch.closed();
  return first - start;
}

void BM_GenerateToFirstPiece(benchmark::State& state) {
  workspace();
  auto payload = ai::read_ai_payload(request_json());
  // The first read of the freshly written workspace goes through its write-ahead log.
  generate_to_first_piece(*payload);
  for (auto _ : state) {
    state.SetIterationTime(std::chrono::duration<double>(generate_to_first_piece(*payload)).count());
  }
}
BENCHMARK(BM_GenerateToFirstPiece)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_InspectorShare(benchmark::State& state) {
  const auto& root = workspace().root();
  auto payload = ai::read_ai_payload(request_json());
  const ai::Now now = ai::current_now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(ai::build_context_inspector_report(root, *payload, 4096, now));
  }
}
BENCHMARK(BM_InspectorShare)->Unit(benchmark::kMillisecond);

void BM_FloorStatements(benchmark::State& state) {
  auto conn = db::open_workspace_db(workspace().root());
  for (auto _ : state) benchmark::DoNotOptimize(bench::run_floor_statements(*conn));
}
BENCHMARK(BM_FloorStatements)->Unit(benchmark::kMillisecond);

void BM_AbortLatency(benchmark::State& state) {
  workspace();
  auto payload = ai::read_ai_payload(request_json());
  for (auto _ : state) {
    Generation g(1000);
    ai::ai_generate(g.env, g.config, *payload);
    g.watch.first();
    // Well inside the second piece's delay.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto abort = Clock::now();
    ai::raise_generation_abort();
    state.SetIterationTime(std::chrono::duration<double>(g.watch.closed() - abort).count());
  }
}
BENCHMARK(BM_AbortLatency)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace kestry

// As the programs start: the jobs' threads reuse the memory earlier jobs freed.
int main(int argc, char** argv) {
  kestry::platform::keep_freed_memory_for_reuse();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
