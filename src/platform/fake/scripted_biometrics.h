// Biometrics that the script switches on or off; unavailable until then. While available every
// verification succeeds; the reasons asked for are recorded.
//
// Thread-safety: every member may be called from any thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/biometrics.h"

namespace kestry::platform::fake {

class ScriptedBiometrics final : public Biometrics {
 public:
  bool available() override { return available_.load(); }
  Result<bool> verify(const std::string& reason) override {
    std::lock_guard lock(mutex_);
    reasons_.push_back(reason);
    return available_.load();
  }

  void set_available(bool available) { available_.store(available); }
  std::vector<std::string> reasons() const {
    std::lock_guard lock(mutex_);
    return reasons_;
  }

 private:
  std::atomic<bool> available_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> reasons_;
};

}  // namespace kestry::platform::fake
