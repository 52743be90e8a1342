/*
 * Keeps loaded models in a map keyed by persona and decides when they leave it. An acquisition
 * first drops idle slots, then, under the strictest policy, other personas' slots, and only then
 * reuses or loads the wanted one. Total RAM picks the policy once, when the process-wide registry
 * is built. The map has no locking of its own here, so the caller's hold on the registry mutex
 * protects it and the returned pointer.
 */
#include "ai/model_slots.h"

#include <algorithm>
#include <memory>

namespace kestry::ai {
namespace {

constexpr double kGiB = 1024.0 * 1024.0 * 1024.0;

bool is_idle(const ModelSlot& slot, SlotClock::time_point now, std::chrono::seconds limit) {
  // A slot used "after" now (a clock read out of order) has been idle for no time at all.
  const auto idle = now > slot.last_used_at ? now - slot.last_used_at : SlotClock::duration{};
  // With the default limit of 600 seconds, a slot last used exactly 600 seconds ago is already
  // idle.
  return idle >= limit;
}

}  // namespace

SlotEvictionPolicy memory_eviction_policy(uint64_t total_ram_bytes) {
  const double gib = static_cast<double>(total_ram_bytes) / kGiB;
  if (gib < 11.5) return SlotEvictionPolicy::EvictAllIdle;
  if (gib > 20.5) return SlotEvictionPolicy::KeepAll;
  return SlotEvictionPolicy::EvictOskelOnly;
}

std::vector<std::string> evict_idle_model_slots(ModelSlotRegistry& registry,
                                                SlotClock::time_point now) {
  std::vector<std::string> removed;
  switch (registry.policy) {
    case SlotEvictionPolicy::EvictAllIdle:
      for (auto it = registry.slots.begin(); it != registry.slots.end();) {
        if (is_idle(it->second, now, registry.idle_limit)) {
          removed.push_back(it->first);
          // `erase` returns the next valid iterator; advancing the erased one would be undefined.
          // The key is copied out beforehand for the same reason.
          it = registry.slots.erase(it);
        } else {
          ++it;
        }
      }
      // The map's iteration order is unspecified; sorting makes the result predictable.
      std::sort(removed.begin(), removed.end());
      break;
    case SlotEvictionPolicy::EvictOskelOnly:
      if (auto it = registry.slots.find("oskel");
          it != registry.slots.end() && is_idle(it->second, now, registry.idle_limit)) {
        registry.slots.erase(it);
        removed.emplace_back("oskel");
      }
      break;
    case SlotEvictionPolicy::KeepAll:
      break;
  }
  return removed;
}

Result<ModelSlot*> acquire_model_slot(ModelSlotRegistry& registry, std::string_view persona,
                                      const std::filesystem::path& model_path,
                                      const std::optional<std::string>& device) {
  const auto now = registry.now();
  (void)evict_idle_model_slots(registry, now);
  const std::string key = slot_key(persona);
  if (registry.policy == SlotEvictionPolicy::EvictAllIdle) {
    // Runs before the load, so the registry does not hold two models at once on a small machine.
    std::erase_if(registry.slots, [&key](const auto& entry) { return entry.first != key; });
  }
  if (auto it = registry.slots.find(key); it != registry.slots.end()) {
    // Eviction has already run, so a slot found here was not dropped as idle, and this use
    // restarts its idle time.
    it->second.last_used_at = now;
  } else if (registry.backend) {
    registry.slots.emplace(key, registry.backend->load(key, model_path, device, now));
  }
  // Without a backend nothing was inserted, so this second lookup can fail. The pointer survives
  // later insertions into the map but not the erasure of its slot.
  auto it = registry.slots.find(key);
  if (it == registry.slots.end()) return fail("Failed to acquire model slot for " + key);
  return &it->second;
}

ModelSlotRegistry& model_slot_registry(platform::HardwareProbe& hardware) {
  // The initialiser runs once even with concurrent first callers; the `hardware` of later calls is
  // ignored.
  static ModelSlotRegistry* registry = [&hardware] {
    const platform::HardwareFacts facts = hardware.read();
    auto backend = std::make_shared<GgufModelBackend>(system_runtime_probe(facts.simd));
    // Never destroyed: a generation thread may still hold it while the process ends.
    return std::make_unique<ModelSlotRegistry>(std::move(backend),
                                               memory_eviction_policy(facts.total_ram_bytes))
        .release();
  }();
  return *registry;
}

}  // namespace kestry::ai
