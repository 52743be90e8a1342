// A notification service that remembers what it was asked to show, and can be told to fail.
//
// Thread-safety: every member may be called from any thread.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/notifier.h"

namespace kestry::platform::fake {

class RecordingNotifier final : public Notifier {
 public:
  struct Shown {
    std::string title;
    std::string body;
    bool operator==(const Shown&) const = default;
  };

  Status show(const std::string& title, const std::string& body) override {
    std::lock_guard lock(mutex_);
    shown_.push_back({title, body});
    if (failing_) return fail("no notification service");
    return {};
  }

  // Every later `show` is recorded and then fails.
  void set_failing(bool failing) {
    std::lock_guard lock(mutex_);
    failing_ = failing;
  }
  std::vector<Shown> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Shown> shown_;
  bool failing_ = false;
};

}  // namespace kestry::platform::fake
