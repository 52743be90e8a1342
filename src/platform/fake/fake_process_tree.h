// A process tree that answers a scripted snapshot, and a throttler that records its calls.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/process_tree.h"

namespace kestry::platform::fake {

class FakeProcessTree : public ProcessTree {
 public:
  int pid = 100;
  std::optional<std::vector<ProcessEntry>> entries = std::vector<ProcessEntry>{};
  int snapshots_taken = 0;

  int own_pid() override { return pid; }
  std::optional<std::vector<ProcessEntry>> snapshot() override {
    ++snapshots_taken;
    return entries;
  }
};

class RecordingThrottler : public Throttler {
 public:
  std::vector<std::pair<int, bool>> calls;
  void throttle(int pid, bool on) override { calls.emplace_back(pid, on); }
};

}  // namespace kestry::platform::fake
