// The shut-down token: created by the set-up hook, cancelled once by the shut-down, never
// reset. Background loops hold a shared reference and end at their next wait.
//
// Thread-safety: every member may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kestry::app {

class ShutdownToken {
 public:
  void cancel();
  bool cancelled() const;
  // Waits up to `timeout`; true when the token was cancelled (before or during the wait).
  bool wait_for(std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool cancelled_ = false;
};

}  // namespace kestry::app
