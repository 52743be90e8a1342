#include "platform/linux/proc_network_inventory.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <unordered_set>

#include "common/unique_fd.h"
#include "platform/proc_net_table.h"

namespace kestry::platform::linux {
namespace {

std::unordered_set<uint64_t> own_socket_inodes() {
  std::unordered_set<uint64_t> inodes;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir("/proc/self/fd"), ::closedir);
  if (!dir) return inodes;
  const int dir_fd = ::dirfd(dir.get());
  char link[64];
  while (const dirent* entry = ::readdir(dir.get())) {
    if (entry->d_name[0] == '.') continue;
    ssize_t n = ::readlinkat(dir_fd, entry->d_name, link, sizeof link);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof link)) continue;
    if (auto inode = socket_inode_of_link(std::string_view(link, static_cast<size_t>(n)))) {
      inodes.insert(*inode);
    }
  }
  return inodes;
}

// The whole file into `text`; false when it cannot be opened (a table that does not exist,
// such as tcp6 with IPv6 off).
bool read_proc_file(const char* path, std::string& text) {
  text.clear();
  UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return false;
  char chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0;
    text.append(chunk, static_cast<size_t>(n));
  }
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
  const auto inodes = own_socket_inodes();
  if (inodes.empty()) return rows;
  std::string text;
  for (const auto& [path, table] : kTables) {
    if (read_proc_file(path, text)) append_own_rows(text, table, inodes, rows);
  }
  return rows;
}

std::vector<AdapterEntry> ProcNetworkInventory::adapters() {
  std::vector<AdapterEntry> adapters;
  ifaddrs* raw = nullptr;
  if (::getifaddrs(&raw) != 0) return adapters;
  std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> list(raw, ::freeifaddrs);
  for (const ifaddrs* a = list.get(); a; a = a->ifa_next) {
    if (!a->ifa_name) continue;
    std::string_view name = a->ifa_name;
    AdapterEntry* entry = nullptr;
    for (auto& known : adapters) {
      if (known.name == name) entry = &known;
    }
    if (!entry) {
      entry = &adapters.emplace_back();
      entry->name = std::string(name);
      entry->up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING);
      entry->loopback = a->ifa_flags & IFF_LOOPBACK;
    }
    const int family = a->ifa_addr ? a->ifa_addr->sa_family : AF_UNSPEC;
    if (family == AF_INET || family == AF_INET6) entry->has_unicast = true;
  }
  return adapters;
}

}  // namespace kestry::platform::linux
