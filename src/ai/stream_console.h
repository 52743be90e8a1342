// The console lines that close a run: Toval's one line per end, Oskel's blocks (completed,
// cancelled, timed out) with their figures, and Oskel's time-to-first-token and progress lines.
//
// Thread-safety: pure functions.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "ai/reply_events.h"
#include "ai/reply_pacer.h"

namespace kestry::ai {

struct StreamFigures {
  std::uint64_t pieces = 0;
  std::uint64_t bytes = 0;  // of the pieces emitted
  std::uint64_t ttft_ms = 0;
  std::chrono::nanoseconds elapsed{0};
};

// The closing console text for a run that ended as `end` (Oskel's block or Toval's line).
std::string stream_end_report(const GenerationJob& job, StreamEnd end, const StreamFigures& figures,
                              PromptSize prompt);

std::string oskel_ttft_line(std::uint64_t ttft_ms);
std::string oskel_progress_line(std::uint64_t count, std::chrono::nanoseconds elapsed);

}  // namespace kestry::ai
