/*
 * Repeats a timed scan, stores each verdict in the shared state and emits an event only when the
 * verdict differs from the last announced one. It ends when the timer's wait yields true.
 */
#include "net/network_monitor.h"

#include <utility>

namespace kestry::net {

bool AnnouncedVerdict::differs_from(const AirGapStatus& s) const {
  return s.status_level != level || s.total_sockets_count != total_sockets ||
         s.listeners_count != listeners || s.is_network_cut_enforced != network_cut;
}

void AnnouncedVerdict::remember(const AirGapStatus& s) {
  level = s.status_level;
  total_sockets = s.total_sockets_count;
  listeners = s.listeners_count;
  network_cut = s.is_network_cut_enforced;
}

asio::awaitable<void> network_security_monitor(NetworkSecurityState& state,
                                               platform::Shell& shell, MonitorTimer& timer,
                                               MonitorScans scans,
                                               std::chrono::milliseconds period) {
  AnnouncedVerdict announced;
  while (!co_await timer.wait(period)) {
    // Taken before the scan starts, so the state can tell scans apart by when they began.
    const uint64_t sequence = state.begin_scan();
    std::optional<AirGapStatus> status = co_await scans.on_pool();
    // Without a result from the pool, the scan runs here instead.
    if (!status) status = scans.here();
    // A verdict the state does not accept is neither announced nor remembered.
    if (!state.store(sequence, *status)) continue;
    if (!announced.differs_from(*status)) continue;
    announced.remember(*status);
    shell.emit(kNetworkStatusEvent, to_json(*status));
  }
}

}  // namespace kestry::net
