// A monitor timer in virtual time: each wait passes at once and moves `now_ms` one period,
// until the given number of waits has passed; the next one answers "cancelled".
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "net/network_monitor.h"

namespace kestry::test {

class ScriptedMonitorTimer final : public net::MonitorTimer {
 public:
  explicit ScriptedMonitorTimer(int waits_before_cancel) : waits_left_(waits_before_cancel) {}

  asio::awaitable<bool> wait(std::chrono::milliseconds period) override {
    std::lock_guard lock(mutex_);
    periods_.push_back(period);
    if (waits_left_-- <= 0) co_return true;
    now_ms += period.count();
    co_return false;
  }
  std::vector<std::chrono::milliseconds> periods() const {
    std::lock_guard lock(mutex_);
    return periods_;
  }

  std::atomic<int64_t> now_ms{1'000'000};

 private:
  mutable std::mutex mutex_;
  std::vector<std::chrono::milliseconds> periods_;
  int waits_left_;
};

}  // namespace kestry::test
