// The processes of the machine as (process, parent) pairs, and the power throttling of one
// process. Efficiency mode walks the pairs for the program's own descendants.
//
// Thread-safety: implementations hold no state between calls; call from any thread.
#pragma once

#include <optional>
#include <vector>

namespace kestry::platform {

struct ProcessEntry {
  int pid = 0;
  int parent_pid = 0;
};

class ProcessTree {
 public:
  virtual ~ProcessTree() = default;
  virtual int own_pid() = 0;
  // Every process the snapshot could read; absent when no snapshot could be taken.
  virtual std::optional<std::vector<ProcessEntry>> snapshot() = 0;
};

class Throttler {
 public:
  virtual ~Throttler() = default;
  // Asks the system to run `pid` slower (on) or at its normal speed (off). A process that
  // has gone or cannot be changed is left as it is; nothing is reported.
  virtual void throttle(int pid, bool on) = 0;
};

}  // namespace kestry::platform
