// Wall-clock time as the program sees it; tests move it with an offset.
//
// Thread-safety: `now` may be called from any thread.
#pragma once

#include <chrono>
#include <cstdint>

namespace kestry::platform {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point now() = 0;

  // Milliseconds since the Unix epoch (UTC).
  int64_t now_unix_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch())
        .count();
  }
};

class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point now() override {
    return std::chrono::system_clock::now();
  }
};

}  // namespace kestry::platform
