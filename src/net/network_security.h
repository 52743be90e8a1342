// One network-isolation scan: the sockets this process owns and the machine's active adapters,
// judged against the air-gap setting. The scan keeps nothing between calls and has no
// failure: a table or adapter list that cannot be read only leaves its part empty.
//
// Thread-safety: pure functions, apart from what the inventory and the configuration snapshot
// read; scans may run on several threads at once.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "net/air_gap_status.h"
#include "platform/clock.h"
#include "platform/network_inventory.h"

namespace kestry::net {

// The name of a numbered TCP state and whether it is a listener; "UNKNOWN" outside 1 to 12.
std::pair<std::string, bool> tcp_state_name(uint32_t state);

SocketEntry socket_entry(const platform::OwnSocketRow& row, uint32_t pid);

struct AdapterCount {
  uint64_t active = 0;
  std::string summary;
};
// Active: up, with a unicast address, not loopback. The summary names the first three active
// adapters that have a name.
AdapterCount summarize_adapters(const std::vector<platform::AdapterEntry>& adapters);

// Counts, verdict and flags for the given sockets; `adapters` fills the adapter fields.
AirGapStatus judge(std::vector<SocketEntry> sockets, AdapterCount adapters,
                   bool network_prohibited, int64_t now_unix_ms);

AirGapStatus scan_network_security(platform::NetworkInventory& inventory,
                                   bool network_prohibited, int64_t now_unix_ms);
// Reads the air-gap setting from the configuration snapshot and the time from `clock`.
AirGapStatus scan_network_security(platform::NetworkInventory& inventory, platform::Clock& clock);

}  // namespace kestry::net
