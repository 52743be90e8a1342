// The network-isolation verdict: which sockets this process owns, how many adapters are up, and
// what that means for the user (level, title, description) and for the vault
// (`safeForDecryption`). Sent whole as the payload of "kestry-network-security-status" and as
// the result of the status commands.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"

namespace kestry::net {

// One socket of this process.
struct SocketEntry {
  std::string protocol;                       // "TCPv4", "TCPv6", "UDPv4", "UDPv6"
  std::string local_address;                  // "127.0.0.1:8080", "[::1]:8080"
  std::optional<std::string> remote_address;  // written as null when absent
  std::string state;                          // TCP state name, "BOUND_LISTENING" for UDP
  uint32_t pid = 0;
  bool is_listener = false;
};

struct AirGapStatus {
  bool is_air_gapped = false;
  bool is_network_cut_enforced = false;
  bool has_listeners = false;
  bool has_active_connections = false;
  uint64_t total_sockets_count = 0;
  uint64_t listeners_count = 0;
  uint64_t active_connections_count = 0;
  std::vector<SocketEntry> sockets;
  uint64_t active_adapters_count = 0;
  std::string adapter_summary;
  std::string status_level;
  std::string verdict_title;
  std::string verdict_description;
  bool safe_for_decryption = false;
  int64_t last_scanned_timestamp = 0;
};

// The status held before the first scan has finished: sealed until proven otherwise.
AirGapStatus fail_closed_air_gap_status(int64_t now_unix_ms);

Json to_json(const SocketEntry& entry);
// The 15 keys in their fixed order.
Json to_json(const AirGapStatus& status);

}  // namespace kestry::net
