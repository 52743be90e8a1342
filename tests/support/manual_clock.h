// A clock that stands still until the test moves it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/clock.h"

namespace kestry::test {

class ManualClock final : public platform::Clock {
 public:
  explicit ManualClock(std::int64_t unix_seconds = 1'800'000'000) : seconds_(unix_seconds) {}
  std::chrono::system_clock::time_point now() override {
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds_.load()));
  }
  void advance(std::int64_t seconds) { seconds_ += seconds; }

 private:
  std::atomic<std::int64_t> seconds_;
};

}  // namespace kestry::test
