/*
 * Guards one flag with a mutex and wakes the waiting threads once it is set.
 */
#include "app/shutdown_token.h"

namespace kestry::app {

void ShutdownToken::cancel() {
  {
    // Without the lock, a waiter could miss the wake-up between testing the flag and going to
    // sleep.
    std::lock_guard lock(mutex_);
    cancelled_ = true;
  }
  changed_.notify_all();
}

bool ShutdownToken::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

bool ShutdownToken::wait_for(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return cancelled_; });
}

}  // namespace kestry::app
