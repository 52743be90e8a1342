// The start-up clock: the instant the process started and the metrics taken at the reveal.
//
// `record_process_start` runs once in `main`, before any other thread exists; later calls
// change nothing. The metrics cell is empty until the first reveal stores a record; every later
// reveal replaces it.
//
// Thread-safety: the start cell is written before other threads exist and only read after;
// the metrics cell is guarded by its own mutex.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "common/json.h"

namespace kestry::app {

struct StartupMetrics {
  uint64_t process_start_ms = 0;  // always 0: the process start is the reference point
  uint64_t splash_closed_ms = 0;
};

Json to_json(const StartupMetrics& metrics);

void record_process_start();
// Time since `record_process_start`; zero if it never ran.
std::chrono::nanoseconds elapsed_since_process_start();

void store_startup_metrics(const StartupMetrics& metrics);
std::optional<StartupMetrics> startup_metrics();

// Whole milliseconds, rounded down.
uint64_t whole_milliseconds(std::chrono::nanoseconds elapsed);
// "[Cold Startup Profile] Process start to workspace reveal: 845ms (845.33ms)".
std::string cold_startup_line(std::chrono::nanoseconds elapsed);

}  // namespace kestry::app
