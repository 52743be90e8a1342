// The network inventory of this process on Linux: its sockets from /proc/self/net (tcp, tcp6,
// udp, udp6), kept when their inode is among the sockets of /proc/self/fd; the adapters from
// getifaddrs. Threads share the descriptor table, so every thread's sockets are listed; child
// processes (the web view's helpers) have their own and are not.
//
// Thread-safety: no state between calls; call from any thread.
#pragma once

#include "platform/network_inventory.h"

namespace kestry::platform::linux {

class ProcNetworkInventory final : public NetworkInventory {
 public:
  uint32_t own_pid() override;
  std::vector<OwnSocketRow> own_sockets() override;
  // One entry per interface name, in the order getifaddrs first names it. An interface counts
  // as up when both IFF_UP and IFF_RUNNING are set.
  std::vector<AdapterEntry> adapters() override;
};

}  // namespace kestry::platform::linux
