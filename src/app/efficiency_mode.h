// Efficiency mode: the program and every process descended from it are throttled while the
// main window is minimised or in the background, and run normally again when it returns.
//
// Switching to the mode that is already on does nothing, not even a new walk of the process
// tree, so a process started after the last switch is reached only at the next change.
//
// Thread-safety: `apply` and `enabled` may be called from any thread; the flag is exchanged
// atomically, so of two callers with the same value only one walks the tree.
#pragma once

#include <atomic>
#include <span>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "platform/process_tree.h"

namespace kestry::app {

// Every process below `root` in `entries`, in the order repeated passes over the entries find
// them (a pass adds each entry whose parent is already known).
std::vector<int> descendant_pids(int root, std::span<const platform::ProcessEntry> entries);

class EfficiencyMode {
 public:
  EfficiencyMode(platform::ProcessTree& tree, platform::Throttler& throttler);

  void apply(bool on);
  bool enabled() const { return enabled_.load(); }

 private:
  platform::ProcessTree& tree_;
  platform::Throttler& throttler_;
  std::atomic<bool> enabled_{false};
};

// Command bodies.
Result<Json> set_efficiency_mode(EfficiencyMode& mode, bool enabled);
Result<Json> get_efficiency_mode(const EfficiencyMode& mode);

}  // namespace kestry::app
