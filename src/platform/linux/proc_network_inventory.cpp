/*
 * Lists this process's own sockets and the machine's network adapters. For sockets, the inodes
 * behind the open descriptors are gathered first, and then each of four kernel tables is read and
 * matched against them. For adapters, the per-address list from getifaddrs is folded into one
 * entry per name. Failures are not reported as errors: what cannot be read is simply absent from
 * the result.
 */
#include "platform/linux/proc_network_inventory.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/unique_fd.h"
#include "platform/linux/proc_file_reader.h"
#include "platform/proc_net_table.h"

namespace kestry::platform::linux {
namespace {

// The inodes of the sockets among this process's descriptors, each listed once from
// /proc/self/fd and asked of the descriptor itself: a socket's inode number is the one the
// tables print ("socket:[N]" in the descriptor's link). The attributes are taken as cached,
// so a descriptor on a network or FUSE file system is never sent to its server.
SocketInodes own_socket_inodes() {
  std::vector<uint64_t> inodes;
  UniqueFd dir(::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return {};
  alignas(dirent64) char entries[16384];
  for (;;) {
    const ssize_t n = ::getdents64(dir.get(), entries, sizeof entries);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t at = 0; at < n;) {
      const auto* entry = reinterpret_cast<const dirent64*>(entries + at);
      // Advanced before the tests below, so that `continue` still moves on to the next record.
      at += entry->d_reclen;
      const std::string_view name = entry->d_name;
      int fd = -1;
      auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), fd);
      // The whole name must be a number: "12" gives 12, while "." and ".." are passed over. The
      // descriptor opened here for the listing is left out too.
      if (ec != std::errc() || end != name.data() + name.size() || fd == dir.get()) continue;
      struct statx attributes {};
      // A descriptor closed by another thread since it was listed makes statx fail and is passed
      // over.
      if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_INO,
                  &attributes) == 0 &&
          S_ISSOCK(attributes.stx_mode)) {
        inodes.push_back(attributes.stx_ino);
      }
    }
  }
  return SocketInodes(std::move(inodes));
}

}  // namespace

uint32_t ProcNetworkInventory::own_pid() { return static_cast<uint32_t>(::getpid()); }

std::vector<OwnSocketRow> ProcNetworkInventory::own_sockets() {
  static constexpr std::pair<const char*, SocketTable> kTables[] = {
      {"/proc/self/net/tcp", SocketTable::tcp4},
      {"/proc/self/net/tcp6", SocketTable::tcp6},
      {"/proc/self/net/udp", SocketTable::udp4},
      {"/proc/self/net/udp6", SocketTable::udp6},
  };
  std::vector<OwnSocketRow> rows;
  // A snapshot taken before the tables are read, so a socket opened in between can be missed. With
  // no sockets at all, the tables are not read.
  const SocketInodes inodes = own_socket_inodes();
  if (inodes.empty()) return rows;
  ProcFileReader reader;
  for (const auto& [path, table] : kTables) {
    // The text lies in the reader's reused buffer, so its rows are extracted before the next table
    // is read. A table that cannot be read is skipped and the others still count.
    if (auto text = reader.read(path)) append_own_rows(*text, table, inodes, rows);
  }
  return rows;
}

std::vector<AdapterEntry> ProcNetworkInventory::adapters() {
  std::vector<AdapterEntry> adapters;
  ifaddrs* raw = nullptr;
  if (::getifaddrs(&raw) != 0) return adapters;
  std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> list(raw, ::freeifaddrs);
  // An interface comes once per address: eth0 with an IPv4 and an IPv6 address appears at least
  // twice but gives a single entry.
  for (const ifaddrs* a = list.get(); a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    std::string_view name = a->ifa_name;
    // Points into the vector, whose growth may move the entries, so it is looked up afresh for
    // each address.
    AdapterEntry* entry = nullptr;
    for (auto& known : adapters) {
      if (known.name == name) entry = &known;
    }
    if (!entry) {
      entry = &adapters.emplace_back();
      entry->name = std::string(name);
      // The flags are taken from the first record of a name; later ones can only add
      // `has_unicast`.
      entry->up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
      entry->loopback = a->ifa_flags & IFF_LOOPBACK;
    }
    // `ifa_addr` may be null for an interface without an address, which then counts as no family.
    const int family = a->ifa_addr ? a->ifa_addr->sa_family : AF_UNSPEC;
    if (family == AF_INET || family == AF_INET6) entry->has_unicast = true;
  }
  return adapters;
}

}  // namespace kestry::platform::linux
