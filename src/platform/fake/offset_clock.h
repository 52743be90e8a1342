// The system clock moved by a scripted offset, so tests can stand at another moment (a due
// reminder, an expired token) without waiting.
//
// Thread-safety: every member may be called from any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

#include "platform/clock.h"

namespace kestry::platform::fake {

class OffsetClock final : public Clock {
 public:
  std::chrono::system_clock::time_point now() override {
    return std::chrono::system_clock::now() + std::chrono::milliseconds(offset_ms_.load());
  }
  void set_offset_ms(int64_t offset_ms) { offset_ms_.store(offset_ms); }

 private:
  std::atomic<int64_t> offset_ms_{0};
};

}  // namespace kestry::platform::fake
