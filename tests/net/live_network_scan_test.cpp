// The scan over the real system: this process's own sockets from /proc, and the adapters of a
// namespace the test makes, with a veth pair and nothing added to the machine's.
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "net/network_security.h"
#include "platform/linux/proc_network_inventory.h"
#include "support/loopback_sockets.h"
#include "support/private_network.h"

namespace kestry::net {
namespace {

using test::bind_loopback;
using test::connect_loopback;

// Scans with the air-gap setting off and a fixed timestamp of 0, so the verdict depends just on
// the sockets found.
AirGapStatus scan_now() {
  platform::linux::ProcNetworkInventory inventory;
  return scan_network_security(inventory, false, 0);
}

void expect_loopback_or_null_remotes(const AirGapStatus& s) {
  for (const auto& e : s.sockets) {
    // Listeners and unconnected UDP sockets have no remote end, so there is nothing to check.
    if (!e.remote_address) continue;
    EXPECT_TRUE(e.remote_address->starts_with("127.0.0.1:") ||
                e.remote_address->starts_with("[::1]:"))
        << *e.remote_address;
  }
}

TEST(LiveNetworkScan, ListsTheProcesssOwnSockets) {
  // Comes before any socket is made, because a socket stays in the network namespace it was
  // created in.
  test::enter_private_network();
  auto listener = bind_loopback(SOCK_STREAM, false, 8);
  ASSERT_TRUE(listener);
  UniqueFd client = connect_loopback(listener->port);
  ASSERT_TRUE(client.valid());
  // Until it is accepted, the server end of the connection has no descriptor in this process and
  // could not be recognised as its own.
  UniqueFd accepted(::accept4(listener->fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
  ASSERT_TRUE(accepted.valid());
  auto udp = bind_loopback(SOCK_DGRAM);
  ASSERT_TRUE(udp);
  auto v6 = bind_loopback(SOCK_STREAM, true, 1);
  if (!v6) std::cerr << "note: no ::1 here; the IPv6 listener is left out\n";

  // The system chose the client's port at connect, so it has to be asked for before the expected
  // rows can be written.
  sockaddr_in client_end{};
  socklen_t length = sizeof client_end;
  ASSERT_EQ(::getsockname(client.get(), reinterpret_cast<sockaddr*>(&client_end), &length), 0);

  const AirGapStatus s = scan_now();
  const std::string server = "127.0.0.1:" + std::to_string(listener->port);
  const std::string client_at = "127.0.0.1:" + std::to_string(ntohs(client_end.sin_port));
  // One connection gives two rows, one from each end, with local and remote swapped. "-" stands
  // for a missing remote end.
  std::vector<std::string> expected = {
      "TCPv4 LISTENING " + server + " -",
      "TCPv4 ESTABLISHED " + client_at + " " + server,
      "TCPv4 ESTABLISHED " + server + " " + client_at,
      "UDPv4 BOUND_LISTENING 127.0.0.1:" + std::to_string(udp->port) + " -",
  };
  if (v6) expected.push_back("TCPv6 LISTENING [::1]:" + std::to_string(v6->port) + " -");
  std::vector<std::string> seen;
  std::vector<std::string> protocols;
  for (const auto& e : s.sockets) {
    EXPECT_EQ(e.pid, static_cast<uint32_t>(::getpid()));
    seen.push_back(e.protocol + " " + e.state + " " + e.local_address + " " +
                   e.remote_address.value_or("-"));
    protocols.push_back(e.protocol);
  }
  // Checked before the sort below, which would hide the scan's own order.
  EXPECT_TRUE(std::is_sorted(protocols.begin(), protocols.end()))
      << "TCP over IPv4, TCP over IPv6, then UDP";
  // Order within one protocol is not part of the check, so both lists are sorted before they are
  // compared.
  std::sort(expected.begin(), expected.end());
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(s.listeners_count, v6 ? 3u : 2u) << "the TCP listeners and the UDP socket";
  EXPECT_EQ(s.active_connections_count, 2u) << "both ends of the connection are ours";
  expect_loopback_or_null_remotes(s);
  // Listeners decide the verdict ahead of connections: with the setting off, the two connections
  // alone would give "notice".
  EXPECT_EQ(s.status_level, "alert");
}

TEST(LiveNetworkScan, ASocketHeldOnlyByAChildIsNotOurs) {
  test::enter_private_network();
  // The first pipe tells the parent that the child has tried to listen; the second keeps the
  // child, and so its socket, alive until the scan is over.
  int ready[2], done[2];
  ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(done, O_CLOEXEC), 0);
  // The child inherits the network namespace, so its listener stands in the same system tables the
  // parent reads. Just the owner of the descriptor tells them apart.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child first drops its copy of the write end of the second pipe. Its later read ends when
  // the last write end closes, and with its own copy open that would never happen.
  if (child == 0) {
    ::close(done[1]);
    // Made after the fork, so the parent never holds a descriptor for it.
    auto listener = bind_loopback(SOCK_STREAM, false, 1);
    char byte = listener ? 1 : 0;
    (void)!::write(ready[1], &byte, 1);
    (void)!::read(done[0], &byte, 1);  // until the parent has scanned
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(done[0]);
  char byte = 0;
  // Blocks until the child reports, so the scan cannot run before the listener exists.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 1) << "the child's listener";
  const AirGapStatus s = scan_now();
  ::close(done[1]);
  ::close(ready[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The pipes open here are descriptors too, but they are not sockets and must not be counted.
  EXPECT_EQ(s.total_sockets_count, 0u) << to_json(s).dump();
  EXPECT_EQ(s.status_level, "secure");
}

TEST(LiveNetworkScan, TablesLongerThanOneReadListEverySocket) {
  test::enter_private_network();
  // 700 rows of UDP over IPv4 take some 90 KB, past the first buffer of the reader and past
  // one batch of descriptor names.
  constexpr size_t kSockets = 700;
  rlimit limit{};
  ::getrlimit(RLIMIT_NOFILE, &limit);
  // Raises the soft limit to at most 2048 and never lowers it or passes the hard limit: with 1024
  // soft and 4096 hard it becomes 2048, with both at 1024 it stays 1024.
  limit.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 2048));
  ::setrlimit(RLIMIT_NOFILE, &limit);
  // The 100 extra leave room for descriptors already open and those the scan opens itself.
  if (limit.rlim_cur < kSockets + 100) GTEST_SKIP() << "too few descriptors allowed here";
  std::vector<test::BoundSocket> sockets;
  std::set<std::string> expected;
  for (size_t i = 0; i < kSockets; ++i) {
    auto udp = bind_loopback(SOCK_DGRAM);
    ASSERT_TRUE(udp);
    expected.insert("127.0.0.1:" + std::to_string(udp->port));
    // Keeps the sockets open until the scan; a socket destroyed in the loop would vanish from the
    // tables and free its port for the next one.
    sockets.push_back(std::move(*udp));
  }
  const AirGapStatus s = scan_now();
  std::set<std::string> seen;
  for (const auto& e : s.sockets) {
    if (e.protocol != "UDPv4") continue;
    // A set alone would swallow a row read twice where two reads meet, so the result of the insert
    // is checked as well.
    EXPECT_TRUE(seen.insert(e.local_address).second) << "listed twice: " << e.local_address;
  }
  EXPECT_EQ(seen, expected);
}

// Runs `commands` with /bin/sh in a network namespace of a forked child, then counts the
// adapters there. Answers "count|summary", or "skip: why".
std::string adapters_in_namespace(const std::string& commands) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return "skip: no pipe";
  // A child makes the change because leaving a network namespace affects the calling process; the
  // test process keeps its own for the tests that follow.
  const pid_t child = ::fork();
  if (child < 0) return "skip: no fork";
  if (child == 0) {
    ::close(out[0]);
    std::string answer;
    // The order matters: the commands must not run unless the new namespace is in place, or they
    // would change the adapters of the old one.
    if (!test::detail::unshare_network()) {
      answer = std::string("skip: no network namespace (") + std::strerror(errno) + ")";
    } else if (std::system(commands.c_str()) != 0) {
      answer = "skip: the namespace could not be set up with ip";
    } else {
      platform::linux::ProcNetworkInventory inventory;
      AdapterCount count = summarize_adapters(inventory.adapters());
      answer = std::to_string(count.active) + "|" + count.summary;
    }
    (void)!::write(out[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string answer;
  char chunk[256];
  // Ends when the child exits, as the parent has closed its own write end by then. Reading before
  // the wait also means a long answer cannot leave the child stuck on a full pipe.
  for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;) answer.append(chunk, n);
  ::close(out[0]);
  ::waitpid(child, nullptr, 0);
  return answer;
}

TEST(LiveNetworkScan, AdaptersOfANamespaceOfOurOwn) {
  // The address mode is set before the links come up, since bringing one up is what would create
  // the link-local address. lo is up in both cases and counted in neither.
  const std::pair<const char*, const char*> cases[] = {
      // Both ends up (a veth is not running while its peer is down); the end without an
      // address is not active: no IPv6 link-local address is made for it.
      {"ip link add name kv0 type veth peer name kv1 && ip link set kv0 addrgenmode none && "
       "ip link set kv1 addrgenmode none && ip addr add 192.0.2.1/24 dev kv0 && "
       "ip link set kv0 up && ip link set kv1 up && ip link set lo up",
       "1|1 Active (kv0)"},
      {"ip link set lo up", "0|No Active Network Interfaces"},
  };
  for (auto [commands, expected] : cases) {
    // The leading exec redirects the shell itself, so the commands after it are silent without a
    // redirection of their own.
    const std::string got = adapters_in_namespace(std::string("exec >/dev/null 2>&1; ") + commands);
    // A skip leaves the whole test, not just this case.
    if (got.starts_with("skip:")) GTEST_SKIP() << got;
    EXPECT_EQ(got, expected) << commands;
  }
}

}  // namespace
}  // namespace kestry::net
