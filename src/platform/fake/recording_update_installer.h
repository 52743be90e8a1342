// An update installer that records what it was given and succeeds, or fails with the text a
// test sets.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/update_installer.h"

namespace kestry::platform::fake {

class RecordingUpdateInstaller final : public UpdateInstaller {
 public:
  struct Call {
    Json descriptor;
    std::size_t package_size = 0;
  };

  Status install(const Json& descriptor, const std::vector<uint8_t>& package) override {
    std::lock_guard lock(mutex_);
    calls_.push_back({descriptor, package.size()});
    if (failure_) return fail(*failure_);
    return {};
  }
  // nullopt: succeed.
  void set_failure(std::optional<std::string> text) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(text);
  }
  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::optional<std::string> failure_;
};

}  // namespace kestry::platform::fake
