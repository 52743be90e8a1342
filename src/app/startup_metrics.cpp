/*
 * Measures the time since a recorded start on the steady clock, which changes of the system time
 * do not affect, and keeps the latest metrics record. The reveal turns one elapsed value into both
 * the printed line and the stored milliseconds.
 */
#include "app/startup_metrics.h"

#include <mutex>

#include "app/duration_text.h"

namespace kestry::app {
namespace {

using Clock = std::chrono::steady_clock;

std::optional<Clock::time_point> g_process_start;

std::mutex g_metrics_mutex;
std::optional<StartupMetrics> g_metrics;

}  // namespace

Json to_json(const StartupMetrics& metrics) {
  Json out = Json::object();
  out["processStartMs"] = metrics.process_start_ms;
  out["splashClosedMs"] = metrics.splash_closed_ms;
  return out;
}

void record_process_start() {
  if (!g_process_start) g_process_start = Clock::now();
}

std::chrono::nanoseconds elapsed_since_process_start() {
  if (!g_process_start) return std::chrono::nanoseconds{0};
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - *g_process_start);
}

void store_startup_metrics(const StartupMetrics& metrics) {
  std::lock_guard lock(g_metrics_mutex);
  g_metrics = metrics;
}

std::optional<StartupMetrics> startup_metrics() {
  // Returns a copy made under the lock, so the caller holds no reference into the guarded cell.
  std::lock_guard lock(g_metrics_mutex);
  return g_metrics;
}

uint64_t whole_milliseconds(std::chrono::nanoseconds elapsed) {
  // Cast to unsigned, a negative count would become a huge number.
  if (elapsed.count() < 0) return 0;
  // Integer division drops the rest: 1,999,999 ns gives 1.
  return static_cast<uint64_t>(elapsed.count()) / 1'000'000;
}

std::string cold_startup_line(std::chrono::nanoseconds elapsed) {
  return "[Cold Startup Profile] Process start to workspace reveal: " +
         std::to_string(whole_milliseconds(elapsed)) + "ms (" + duration_text(elapsed) + ")";
}

}  // namespace kestry::app
