// One reply of the assistant: the persona's limits, the job the generation command fills and
// the run reads, and the abort that stops running jobs.
//
// The abort is an epoch rather than a flag: `ai_abort` (and shut-down) advance it, each job
// remembers the epoch it was made in and stops once it has moved. A new request therefore never
// undoes an abort meant for the job before it, one abort still stops every running job, and an
// abort while nothing runs leaves the next job alone.
//
// Thread-safety: the job is moved to its thread and only read there; the epoch is atomic.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ai/hardware_profile.h"
#include "ai/request_records.h"

namespace kestry::ai {

struct PersonaLimits {
  std::string_view id;
  std::string_view display_name;  // as the weights-missing message names it
  std::chrono::milliseconds hard_timeout;
  std::uint64_t max_pieces;
};

inline constexpr PersonaLimits kOskelLimits{"oskel", "Oskel (12B)", std::chrono::seconds(80), 812};
inline constexpr PersonaLimits kTovalLimits{"toval", "Toval (4B)", std::chrono::seconds(20), 512};

struct GenerationJob {
  AiPayload payload;  // the request as received
  std::string persona;
  bool is_oskel = false;
  std::string device;  // the preference, lower-cased
  bool use_gpu = false;
  bool network_prohibited = false;
  std::string prompt;  // not trimmed; empty when absent
  std::optional<std::string> workspace_path;
  std::filesystem::path model_path;
  HardwareProfile hardware;
  std::chrono::milliseconds hard_timeout{0};
  std::uint64_t max_pieces = 0;
  std::uint64_t abort_epoch = 0;  // the epoch the job was made in
};

// The current epoch (sequentially consistent).
std::uint64_t generation_abort_epoch();
// Stops every job made before this call.
void raise_generation_abort();
// True once an abort came after the job was made.
bool generation_aborted(const GenerationJob& job);

}  // namespace kestry::ai
