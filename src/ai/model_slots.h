// The model slot registry: at most one slot per persona, built through the backend on first
// acquisition and evicted when idle by a policy that depends on the machine's total RAM.
//
//   auto& registry = model_slot_registry(hardware);
//   std::lock_guard lock(registry.mutex);
//   auto slot = acquire_model_slot(registry, "toval", path, "auto");
//   if (slot) reuse_prompt_prefix(**slot, prefix, prompt, registry.now());
//
// Thread-safety: the caller holds `mutex` around every function here and for as long as it
// uses a slot. The process-wide registry is created on first use and never destroyed, as
// generation threads may outlive `main`.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ai/model_backend.h"
#include "common/result.h"
#include "platform/hardware.h"

namespace kestry::ai {

enum class SlotEvictionPolicy : uint8_t {
  EvictAllIdle = 0,    // below 11.5 GiB: one persona loaded at a time, idle slots dropped
  EvictOskelOnly = 1,  // 11.5 to 20.5 GiB inclusive: only the larger model is dropped when idle
  KeepAll = 2,         // above 20.5 GiB
};

SlotEvictionPolicy memory_eviction_policy(uint64_t total_ram_bytes);

struct ModelSlotRegistry {
  ModelSlotRegistry(std::shared_ptr<ModelBackend> backend, SlotEvictionPolicy policy,
                    std::function<SlotClock::time_point()> clock = SlotClock::now)
      : backend(std::move(backend)), policy(policy), now(std::move(clock)) {}

  std::mutex mutex;
  std::chrono::seconds idle_limit{600};
  std::unordered_map<std::string, ModelSlot> slots;
  std::shared_ptr<ModelBackend> backend;
  SlotEvictionPolicy policy;
  std::function<SlotClock::time_point()> now;
};

// The persona's slot (see `slot_key`), loaded when missing, after idle slots are evicted and,
// under `EvictAllIdle`, the other persona's slot dropped. Error: "Failed to acquire model slot
// for <key>".
Result<ModelSlot*> acquire_model_slot(ModelSlotRegistry& registry, std::string_view persona,
                                      const std::filesystem::path& model_path,
                                      const std::optional<std::string>& device);

// Removes the slots idle for at least the idle limit, as the policy allows; their ids.
std::vector<std::string> evict_idle_model_slots(ModelSlotRegistry& registry,
                                                SlotClock::time_point now);

// The process-wide registry over the GGUF backend; `hardware` gives the policy and the
// processor's features on the first call.
ModelSlotRegistry& model_slot_registry(platform::HardwareProbe& hardware);

}  // namespace kestry::ai
