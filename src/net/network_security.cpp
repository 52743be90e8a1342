/*
 * Turns the inventory's raw rows into one status with counts, a verdict and flags. The scan
 * converts the socket rows to entries, condenses the adapter list to a count and a line of text,
 * and passes both to the judging step, which does no reading of its own. The overload that takes a
 * clock only looks up the setting and the time before calling the other, so the rest can be run
 * with fixed inputs.
 */
#include "net/network_security.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <iterator>
#include <tuple>

#include "common/unicode.h"
#include "config/config_store.h"
#include "net/ip_address_text.h"

namespace kestry::net {

using platform::SocketTable;

std::pair<std::string, bool> tcp_state_name(uint32_t state) {
  static constexpr const char* kNames[] = {
      "CLOSED",     "LISTENING", "SYN_SENT", "SYN_RCVD",  "ESTABLISHED", "FIN_WAIT1",
      "FIN_WAIT2",  "CLOSE_WAIT", "CLOSING", "LAST_ACK",  "TIME_WAIT",   "DELETE_TCB"};
  // State 0 is refused before the subtraction, which would wrap to a huge index. State 2 reads
  // kNames[1], "LISTENING", the one state that counts as a listener.
  if (state < 1 || state > std::size(kNames)) return {"UNKNOWN", false};
  return {kNames[state - 1], state == 2};
}

SocketEntry socket_entry(const platform::OwnSocketRow& row, uint32_t pid) {
  SocketEntry e;
  e.pid = pid;
  switch (row.table) {
    case SocketTable::tcp4: {
      e.protocol = "TCPv4";
      e.local_address = ipv4_endpoint_text(row.local_address, row.local_port);
      const auto& r = row.remote_address;
      // An all-zero IPv4 remote address means there is no peer, as on a listening socket, so
      // remote_address is left unset and the port is not consulted.
      if (r[0] || r[1] || r[2] || r[3]) {
        e.remote_address = ipv4_endpoint_text(row.remote_address, row.remote_port);
      }
      std::tie(e.state, e.is_listener) = tcp_state_name(row.tcp_state);
      break;
    }
    case SocketTable::tcp6:
      e.protocol = "TCPv6";
      e.local_address = ipv6_endpoint_text(row.local_address, row.local_port);
      // For IPv6 the port, not the address, tells whether there is a remote end.
      if (row.remote_port != 0) {
        e.remote_address = ipv6_endpoint_text(row.remote_address, row.remote_port);
      }
      std::tie(e.state, e.is_listener) = tcp_state_name(row.tcp_state);
      break;
    case SocketTable::udp4:
    case SocketTable::udp6:
      e.protocol = row.table == SocketTable::udp4 ? "UDPv4" : "UDPv6";
      e.local_address = row.table == SocketTable::udp4
                            ? ipv4_endpoint_text(row.local_address, row.local_port)
                            : ipv6_endpoint_text(row.local_address, row.local_port);
      // UDP has no TCP state to read, so a bound UDP socket is counted as a listener. One such
      // socket is enough to make judge answer "warning" or "alert".
      e.state = "BOUND_LISTENING";
      e.is_listener = true;
      break;
  }
  return e;
}

AdapterCount summarize_adapters(const std::vector<platform::AdapterEntry>& adapters) {
  AdapterCount count;
  std::vector<std::string> names;
  for (const auto& a : adapters) {
    if (!a.up || !a.has_unicast || a.loopback) continue;
    ++count.active;
    // An adapter left out of the names is still counted: with five active and all named, the
    // summary reads "5 Active" followed by the first three names. Names that are not valid UTF-8
    // are left out because the summary is text.
    if (names.size() < 3 && !a.name.empty() && is_valid_utf8(a.name)) names.push_back(a.name);
  }
  if (count.active == 0) {
    count.summary = "No Active Network Interfaces";
  } else if (!names.empty()) {
    count.summary = fmt::format("{} Active ({})", count.active, fmt::join(names, ", "));
  } else {
    count.summary = fmt::format("{} Active Interfaces", count.active);
  }
  return count;
}

AirGapStatus judge(std::vector<SocketEntry> sockets, AdapterCount adapters,
                   bool network_prohibited, int64_t now_unix_ms) {
  AirGapStatus s;
  for (const auto& e : sockets) {
    if (e.is_listener) {
      ++s.listeners_count;
    } else if (e.state == "ESTABLISHED") {
      // Sockets in other states, such as TIME_WAIT, are neither listeners nor connections and show
      // up only in the total.
      ++s.active_connections_count;
    }
  }
  // The size must be read before the vector is moved away on the next line.
  s.total_sockets_count = sockets.size();
  s.sockets = std::move(sockets);
  s.active_adapters_count = adapters.active;
  s.adapter_summary = std::move(adapters.summary);

  const bool on = network_prohibited;
  const uint64_t listeners = s.listeners_count;
  const uint64_t connections = s.active_connections_count;
  // The order of the branches is the ranking: listeners are judged before connections, so a
  // process with both is reported for its listener. With no listener and two established
  // connections, the result is "warning" when the setting is on and "notice" when it is off.
  if (listeners > 0 && on) {
    s.status_level = "warning";
    s.verdict_title = "Isolation Alert: Listener Detected";
    s.verdict_description =
        fmt::format("Air-Gap Mode active, but {} socket listener(s) found on process.", listeners);
  } else if (listeners > 0) {
    s.status_level = "alert";
    s.verdict_title = "Warning: Active Listeners";
    s.verdict_description =
        fmt::format("{} active network listener(s) bound to Kestry process.", listeners);
  } else if (on && connections == 0) {
    s.status_level = "sealed";
    s.verdict_title = "Air-Gapped & Sealed";
    s.verdict_description =
        "Air-gap isolation verified. 0 open listeners, 0 network connections. Database "
        "decryption 100% safe.";
  } else if (on) {
    s.status_level = "warning";
    s.verdict_title = "Isolation Alert: Connection Active";
    s.verdict_description = fmt::format(
        "Air-Gap Mode active, but {} outbound connection(s) detected.", connections);
  } else if (connections == 0) {
    s.status_level = "secure";
    s.verdict_title = "Clean: Zero Sockets Open";
    s.verdict_description =
        "Zero listeners or outbound traffic detected. Safe for database decryption.";
  } else {
    s.status_level = "notice";
    s.verdict_title = "Active Network Connections";
    s.verdict_description =
        fmt::format("{} active outbound network connection(s).", connections);
  }
  // Both flags are derived from the level chosen above, so a new or renamed level must be
  // reflected here as well. The enforcement flag below follows the setting alone, whatever the
  // sockets show.
  s.is_air_gapped = s.status_level == "sealed";
  s.safe_for_decryption = s.is_air_gapped || s.status_level == "secure";
  s.is_network_cut_enforced = on;
  s.has_listeners = listeners > 0;
  s.has_active_connections = connections > 0;
  s.last_scanned_timestamp = now_unix_ms;
  return s;
}

AirGapStatus scan_network_security(platform::NetworkInventory& inventory,
                                   bool network_prohibited, int64_t now_unix_ms) {
  const uint32_t pid = inventory.own_pid();
  std::vector<SocketEntry> sockets;
  for (const auto& row : inventory.own_sockets()) sockets.push_back(socket_entry(row, pid));
  return judge(std::move(sockets), summarize_adapters(inventory.adapters()), network_prohibited,
               now_unix_ms);
}

AirGapStatus scan_network_security(platform::NetworkInventory& inventory,
                                   platform::Clock& clock) {
  // A setting that was never saved counts as off.
  const bool prohibited = config::app_config_snapshot()->network_prohibited.value_or(false);
  return scan_network_security(inventory, prohibited, clock.now_unix_ms());
}

}  // namespace kestry::net
