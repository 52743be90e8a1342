// The hardware profile: one record describing the machine the assistant runs on and the
// settings derived from it (device, performance tier, threads, context windows, reply pacing).
// It is computed once per process, on the first request, and never refreshed.
//
// Thread-safety: `compute_hardware_profile` and `classify_adapter` are pure; the first
// `hardware_profile` call computes the cell while concurrent first callers wait, later calls
// copy it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/json.h"
#include "platform/hardware.h"

namespace kestry::ai {

struct HardwareProfile {
  std::string cpu_brand;
  uint64_t cpu_logical_cores = 0;
  uint64_t cpu_physical_cores = 0;
  uint64_t total_ram_mb = 0;
  uint64_t available_ram_mb = 0;
  std::optional<std::string> gpu_device;
  std::optional<uint64_t> gpu_vram_mb;
  bool is_dedicated_gpu = false;
  std::string recommended_device;
  std::string simd_support;
  std::string performance_tier;
  uint64_t calibrated_threads = 0;
  uint64_t calibrated_oskel_context = 0;
  uint64_t calibrated_toval_context = 0;
  std::string memory_optimization_mode;
  uint64_t token_delay_toval_ms = 0;
  uint64_t token_delay_oskel_ms = 0;

  bool operator==(const HardwareProfile&) const = default;
};

// True when the adapter counts as a dedicated graphics card: integrated and virtual names
// first, then the dedicated families, then the vendor words with at least 3500 MiB.
bool classify_adapter(const platform::GraphicsAdapter& adapter);

HardwareProfile compute_hardware_profile(const platform::HardwareFacts& facts);

// The process-wide profile, computed from `probe` by the first call.
HardwareProfile hardware_profile(platform::HardwareProbe& probe);

// The seventeen keys in their order.
Json to_json(const HardwareProfile& profile);

}  // namespace kestry::ai
