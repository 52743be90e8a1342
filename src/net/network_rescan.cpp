/*
 * Takes a scan number before scanning and offers the result under it, so overlapping scans rank by
 * their start.
 */
#include "net/network_rescan.h"

namespace kestry::net {

AirGapStatus rescan_and_announce(NetworkSecurityState& state, const Scanner& scan,
                                 platform::Shell& shell) {
  const uint64_t sequence = state.begin_scan();
  AirGapStatus status = scan();
  // Swaps in the newer held status, so windows and caller see the same one.
  if (!state.store(sequence, status)) status = state.current();
  shell.emit(kNetworkStatusEvent, to_json(status));
  return status;
}

void scan_and_store(NetworkSecurityState& state, const Scanner& scan) {
  const uint64_t sequence = state.begin_scan();
  state.store(sequence, scan());
}

}  // namespace kestry::net
