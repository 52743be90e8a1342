/*
 * Searches a process snapshot for the program's descendants and throttles or releases them
 * together with the program itself, but only when the requested state differs from the stored one.
 */
#include "app/efficiency_mode.h"

#include <unordered_set>

namespace kestry::app {

std::vector<int> descendant_pids(int root, std::span<const platform::ProcessEntry> entries) {
  std::unordered_set<int> known{root};
  std::vector<int> found;
  bool added = true;
  // A child may be listed before its parent, so passes repeat until one adds nothing; known also
  // keeps a cycle of parent pids from looping forever.
  while (added) {
    added = false;
    for (const auto& entry : entries) {
      if (known.contains(entry.parent_pid) && !known.contains(entry.pid)) {
        known.insert(entry.pid);
        found.push_back(entry.pid);
        added = true;
      }
    }
  }
  return found;
}

EfficiencyMode::EfficiencyMode(platform::ProcessTree& tree, platform::Throttler& throttler)
    : tree_(tree), throttler_(throttler) {}

void EfficiencyMode::apply(bool on) {
  if (enabled_.exchange(on) == on) return;
  int own = tree_.own_pid();
  std::vector<int> descendants;
  // Without a snapshot the program itself is still switched.
  if (auto entries = tree_.snapshot()) descendants = descendant_pids(own, *entries);
  throttler_.throttle(own, on);
  for (int pid : descendants) throttler_.throttle(pid, on);
}

Result<Json> set_efficiency_mode(EfficiencyMode& mode, bool enabled) {
  mode.apply(enabled);
  return Json(nullptr);
}

Result<Json> get_efficiency_mode(const EfficiencyMode& mode) { return Json(mode.enabled()); }

}  // namespace kestry::app
