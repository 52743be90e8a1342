// The network-isolation monitor: from the start-up task until the shut-down token is
// cancelled, wait one period, scan on the blocking pool, store, and announce the status when
// its level, socket count, listener count or air-gap enforcement differs from what this run
// last announced. The wait comes first, so the first scan comes one period after the start
// and is always announced. A steady state is stored every period and announced never.
//
// A scan whose result is not stored because a later one (a refresh) was stored meanwhile is
// not announced either: the later one has been.
//
// Thread-safety: the loop runs on the runtime's io threads and owns its memory.
#pragma once

#include <asio/awaitable.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "net/network_rescan.h"
#include "net/network_security_state.h"
#include "platform/shell.h"

namespace kestry::net {

inline constexpr std::chrono::milliseconds kMonitorPeriod{15000};

class MonitorTimer {
 public:
  virtual ~MonitorTimer() = default;
  // Waits `period`; true when the shut-down token was cancelled before or during the wait.
  virtual asio::awaitable<bool> wait(std::chrono::milliseconds period) = 0;
};

struct MonitorScans {
  // One scan on the blocking pool; nothing when the pool failed to deliver it.
  std::function<asio::awaitable<std::optional<AirGapStatus>>()> on_pool;
  // The same scan on the monitor's own thread, in place of a failed pool scan.
  Scanner here;
};

// What one monitor run last announced.
struct AnnouncedVerdict {
  std::string level;
  uint64_t total_sockets = 0;
  uint64_t listeners = 0;
  bool network_cut = false;

  bool differs_from(const AirGapStatus& status) const;
  void remember(const AirGapStatus& status);
};

asio::awaitable<void> network_security_monitor(NetworkSecurityState& state,
                                               platform::Shell& shell, MonitorTimer& timer,
                                               MonitorScans scans,
                                               std::chrono::milliseconds period = kMonitorPeriod);

}  // namespace kestry::net
