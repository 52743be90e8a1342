// The scan's rules on fixture rows: entries, remote ends, state names, the six verdicts with
// their counts and flags, and the adapter summary.
#include "net/network_security.h"

#include <gtest/gtest.h>

#include "platform/fake/fixture_network_inventory.h"

namespace kestry::net {
namespace {

using platform::AdapterEntry;
using platform::OwnSocketRow;
using platform::SocketTable;

// By default the remote end is all zeros with port 0, as for a listener. IPv4 addresses use the
// first four of the sixteen bytes.
OwnSocketRow tcp4(uint16_t port, uint32_t state, std::array<uint8_t, 16> remote = {},
                  uint16_t remote_port = 0) {
  OwnSocketRow r;
  r.table = SocketTable::tcp4;
  r.local_address = {127, 0, 0, 1};
  r.local_port = port;
  r.remote_address = remote;
  r.remote_port = remote_port;
  r.tcp_state = state;
  return r;
}
OwnSocketRow udp4(uint16_t port) {
  OwnSocketRow r;
  r.table = SocketTable::udp4;
  r.local_port = port;
  return r;
}
// These follow the numbering of tcp_state_name, checked in the next test. The state column of
// /proc/net/tcp counts differently: there 1 is established and 0A is listening.
constexpr uint32_t kListening = 2, kEstablished = 5, kTimeWait = 11;
const std::array<uint8_t, 16> kLoopback = {127, 0, 0, 1};

TEST(NetworkSecurity, StateNamesAndListeners) {
  // Covers 1 to 12 and the values just outside, 0 and 13, which must give a name rather than fail.
  // State 2 alone makes a listener.
  const std::tuple<uint32_t, const char*, bool> cases[] = {
      {1, "CLOSED", false},     {2, "LISTENING", true},   {3, "SYN_SENT", false},
      {4, "SYN_RCVD", false},   {5, "ESTABLISHED", false}, {6, "FIN_WAIT1", false},
      {7, "FIN_WAIT2", false},  {8, "CLOSE_WAIT", false},  {9, "CLOSING", false},
      {10, "LAST_ACK", false},  {11, "TIME_WAIT", false},  {12, "DELETE_TCB", false},
      {0, "UNKNOWN", false},    {13, "UNKNOWN", false},
  };
  for (auto [state, name, listener] : cases) {
    EXPECT_EQ(tcp_state_name(state), std::make_pair(std::string(name), listener)) << state;
  }
}

TEST(NetworkSecurity, EntriesWriteTheirEndsAndLeaveAbsentRemotesNull) {
  OwnSocketRow v6_remote_port_zero;
  v6_remote_port_zero.table = SocketTable::tcp6;
  // Setting the last of the sixteen bytes to 1 gives ::1.
  v6_remote_port_zero.local_address[15] = 1;
  v6_remote_port_zero.local_port = 8443;
  v6_remote_port_zero.remote_address[15] = 1;  // an address, but no port: no remote end
  v6_remote_port_zero.tcp_state = kListening;
  // Copied so that just the remote port and the state differ: the same remote address is left out
  // with port 0 and written with port 9000.
  OwnSocketRow v6_connected = v6_remote_port_zero;
  v6_connected.remote_port = 9000;
  v6_connected.tcp_state = kEstablished;
  OwnSocketRow udp6;
  udp6.table = SocketTable::udp6;
  udp6.local_port = 53;

  // A remote end is written when both its address and its port are nonzero; otherwise it is null.
  // A bound UDP socket has no TCP state and is always a listener with its own state name. The pid
  // is the 7 passed to socket_entry below, as the rows carry none.
  const std::pair<OwnSocketRow, Json> cases[] = {
      {tcp4(80, kListening),
       {{"protocol", "TCPv4"}, {"localAddress", "127.0.0.1:80"}, {"remoteAddress", nullptr},
        {"state", "LISTENING"}, {"pid", 7}, {"isListener", true}}},
      {tcp4(40000, kEstablished, kLoopback, 80),
       {{"protocol", "TCPv4"}, {"localAddress", "127.0.0.1:40000"},
        {"remoteAddress", "127.0.0.1:80"}, {"state", "ESTABLISHED"}, {"pid", 7},
        {"isListener", false}}},
      {tcp4(40001, kEstablished, {}, 80),  // remote 0.0.0.0: null whatever the port
       {{"protocol", "TCPv4"}, {"localAddress", "127.0.0.1:40001"}, {"remoteAddress", nullptr},
        {"state", "ESTABLISHED"}, {"pid", 7}, {"isListener", false}}},
      {v6_remote_port_zero,
       {{"protocol", "TCPv6"}, {"localAddress", "[::1]:8443"}, {"remoteAddress", nullptr},
        {"state", "LISTENING"}, {"pid", 7}, {"isListener", true}}},
      {v6_connected,
       {{"protocol", "TCPv6"}, {"localAddress", "[::1]:8443"}, {"remoteAddress", "[::1]:9000"},
        {"state", "ESTABLISHED"}, {"pid", 7}, {"isListener", false}}},
      {udp4(5353),
       {{"protocol", "UDPv4"}, {"localAddress", "0.0.0.0:5353"}, {"remoteAddress", nullptr},
        {"state", "BOUND_LISTENING"}, {"pid", 7}, {"isListener", true}}},
      {udp6,
       {{"protocol", "UDPv6"}, {"localAddress", "[::]:53"}, {"remoteAddress", nullptr},
        {"state", "BOUND_LISTENING"}, {"pid", 7}, {"isListener", true}}},
  };
  for (const auto& [row, json] : cases) {
    const Json written = to_json(socket_entry(row, 7));
    EXPECT_EQ(written, json);
    EXPECT_EQ(written.dump(), json.dump()) << "keys in their fixed order";
  }
}

// One scan's input, the rows and the air-gap setting, beside the verdict and counts expected of
// it. The flags are not listed, since the test derives them from these.
struct VerdictCase {
  std::vector<OwnSocketRow> rows;
  bool prohibited;
  const char* level;
  const char* title;
  const char* description;
  uint64_t listeners, connections;
};

TEST(NetworkSecurity, TheSixVerdictsWithTheirCountsAndFlags) {
  // One listener and both ends of one connection to it: three rows that count as 1 listener and 2
  // connections. It shows that the listener decides the verdict when both kinds are present.
  const std::vector<OwnSocketRow> listener_and_connection = {
      tcp4(80, kListening), tcp4(40000, kEstablished, kLoopback, 80),
      tcp4(80, kEstablished, kLoopback, 40000)};
  const std::vector<OwnSocketRow> two_connections = {tcp4(40000, kEstablished, kLoopback, 80),
                                                     tcp4(40002, kEstablished, kLoopback, 81)};
  // Listeners are judged first, then connections, then an empty result. The setting picks the
  // wording: on gives "warning", "warning" and "sealed"; off gives "alert", "notice" and "secure".
  // The seventh row repeats "secure" with a socket in TIME_WAIT, which is neither a listener nor
  // an active connection.
  const VerdictCase cases[] = {
      {listener_and_connection, true, "warning", "Isolation Alert: Listener Detected",
       "Air-Gap Mode active, but 1 socket listener(s) found on process.", 1, 2},
      {{udp4(1), udp4(2), udp4(3)}, false, "alert", "Warning: Active Listeners",
       "3 active network listener(s) bound to Kestry process.", 3, 0},
      {{}, true, "sealed", "Air-Gapped & Sealed",
       "Air-gap isolation verified. 0 open listeners, 0 network connections. Database "
       "decryption 100% safe.",
       0, 0},
      {two_connections, true, "warning", "Isolation Alert: Connection Active",
       "Air-Gap Mode active, but 2 outbound connection(s) detected.", 0, 2},
      {{}, false, "secure", "Clean: Zero Sockets Open",
       "Zero listeners or outbound traffic detected. Safe for database decryption.", 0, 0},
      {two_connections, false, "notice", "Active Network Connections",
       "2 active outbound network connection(s).", 0, 2},
      {{tcp4(40000, kTimeWait, kLoopback, 80)}, false, "secure", "Clean: Zero Sockets Open",
       "Zero listeners or outbound traffic detected. Safe for database decryption.", 0, 0},
  };
  platform::fake::FixtureNetworkInventory inventory;
  for (const auto& c : cases) {
    // Replaces the rows of the previous case; the total checked below would otherwise grow from
    // case to case.
    inventory.set(c.rows);
    const AirGapStatus s = scan_network_security(inventory, c.prohibited, 1234);
    SCOPED_TRACE(c.description);
    EXPECT_EQ(s.status_level, c.level);
    EXPECT_EQ(s.verdict_title, c.title);
    EXPECT_EQ(s.verdict_description, c.description);
    // The total covers the rows whatever their state, so it can exceed listeners and connections
    // together: the TIME_WAIT case has a total of 1 with both counts 0.
    EXPECT_EQ(s.total_sockets_count, c.rows.size());
    EXPECT_EQ(s.sockets.size(), c.rows.size());
    EXPECT_EQ(s.listeners_count, c.listeners);
    EXPECT_EQ(s.active_connections_count, c.connections);
    EXPECT_EQ(s.has_listeners, c.listeners > 0);
    EXPECT_EQ(s.has_active_connections, c.connections > 0);
    // Having no sockets is not enough: with the setting off the level is "secure", which is safe
    // for decryption but not air-gapped.
    EXPECT_EQ(s.is_air_gapped, s.status_level == "sealed");
    EXPECT_EQ(s.safe_for_decryption, s.status_level == "sealed" || s.status_level == "secure");
    // Repeats the setting as given, even when the verdict is a warning that sockets were found in
    // spite of it.
    EXPECT_EQ(s.is_network_cut_enforced, c.prohibited);
    EXPECT_EQ(s.last_scanned_timestamp, 1234);
    // 100 is the process id the fixture inventory reports, and the scan writes it into each entry.
    for (const auto& e : s.sockets) EXPECT_EQ(e.pid, 100u);
  }
}

TEST(NetworkSecurity, TheAdapterSummary) {
  // An adapter is active when the first and third flags are set and the second is not. Below,
  // "down", "lo" and "bare" each miss by a single flag.
  auto active = [](std::string name) { return AdapterEntry{std::move(name), true, false, true}; };
  // The count and the names are separate: five active adapters count as 5, but the list stops
  // after three names. An adapter with an empty or non-UTF-8 name is counted and not named, and
  // when no usable name is left the text becomes "2 Active Interfaces".
  const std::tuple<std::vector<AdapterEntry>, uint64_t, const char*> cases[] = {
      {{active("A"), active("B"), active("C"), active("D"), active("E")}, 5,
       "5 Active (A, B, C)"},
      {{active(""), active("")}, 2, "2 Active Interfaces"},
      {{active(""), active("eth1")}, 2, "2 Active (eth1)"},
      {{{"lo", true, true, true}}, 0, "No Active Network Interfaces"},
      {{{"down", false, false, true}, {"bare", true, false, false}, {"lo", true, true, true},
        active("wlan0")},
       1, "1 Active (wlan0)"},
      {{active("bad\xff"), active("eth0")}, 2, "2 Active (eth0)"},  // not UTF-8: not named
      {{}, 0, "No Active Network Interfaces"},
  };
  for (const auto& [adapters, count, summary] : cases) {
    const AdapterCount got = summarize_adapters(adapters);
    EXPECT_EQ(got.active, count) << summary;
    EXPECT_EQ(got.summary, summary);
  }
}

}  // namespace
}  // namespace kestry::net
