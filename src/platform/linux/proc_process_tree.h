// The process tree read from /proc/<pid>/stat, and the throttler of a system that has no
// per-process power throttling (a no-op: Linux schedules the program's processes as usual).
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/process_tree.h"

namespace kestry::platform::linux {

class ProcProcessTree : public ProcessTree {
 public:
  explicit ProcProcessTree(std::filesystem::path proc_root = "/proc");
  int own_pid() override;
  std::optional<std::vector<ProcessEntry>> snapshot() override;

 private:
  std::filesystem::path proc_root_;
};

// The parent id from the text of a /proc/<pid>/stat file. The command name in parentheses
// may hold spaces and ')' itself, so the fields are counted from its last ')'.
std::optional<int> parent_pid_from_stat(std::string_view stat);

class NoopThrottler : public Throttler {
 public:
  void throttle(int, bool) override {}
};

}  // namespace kestry::platform::linux
