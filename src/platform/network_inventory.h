// What the network-isolation scan reads of the system: the sockets this process holds, each
// as one row of the system's socket tables, and the network adapters. The rules that judge
// them live above; an implementation only reads.
//
// Thread-safety: implementations hold no state between calls; call from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kestry::platform {

// The four tables, in the order a scan reads them.
enum class SocketTable { tcp4, tcp6, udp4, udp6 };

struct OwnSocketRow {
  SocketTable table = SocketTable::tcp4;
  // Network byte order; IPv4 rows use the first four bytes.
  std::array<uint8_t, 16> local_address{};
  uint16_t local_port = 0;
  std::array<uint8_t, 16> remote_address{};
  uint16_t remote_port = 0;
  // TCP: 1 CLOSED, 2 LISTENING, 3 SYN_SENT, 4 SYN_RCVD, 5 ESTABLISHED, 6 FIN_WAIT1,
  // 7 FIN_WAIT2, 8 CLOSE_WAIT, 9 CLOSING, 10 LAST_ACK, 11 TIME_WAIT, 12 DELETE_TCB, 0 when the
  // system's state has no equivalent. Not used for UDP.
  uint32_t tcp_state = 0;
};

struct AdapterEntry {
  std::string name;           // the friendly name; may be empty
  bool up = false;            // operational: administratively up and carrying traffic
  bool loopback = false;
  bool has_unicast = false;   // at least one IPv4 or IPv6 address
};

class NetworkInventory {
 public:
  virtual ~NetworkInventory() = default;
  virtual uint32_t own_pid() = 0;
  // The rows of TCP over IPv4, TCP over IPv6, UDP over IPv4, UDP over IPv6, in that order,
  // each table's rows in the system's order; a table that cannot be read gives none.
  virtual std::vector<OwnSocketRow> own_sockets() = 0;
  // Every adapter in the system's order; empty when the list cannot be read.
  virtual std::vector<AdapterEntry> adapters() = 0;
};

}  // namespace kestry::platform
