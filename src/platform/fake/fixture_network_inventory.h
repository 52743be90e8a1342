// A network inventory that answers the rows and adapters a test sets, and counts its reads.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/network_inventory.h"

namespace kestry::platform::fake {

// Hands back copies of the rows and adapters last given to set, and counts the calls of
// own_sockets. One mutex guards both lists; the counter is atomic, so socket_reads needs no lock.
class FixtureNetworkInventory final : public NetworkInventory {
 public:
  // Replaces both lists, so leaving out the adapters empties that one.
  void set(std::vector<OwnSocketRow> rows, std::vector<AdapterEntry> adapters = {}) {
    std::lock_guard lock(mutex_);
    rows_ = std::move(rows);
    adapters_ = std::move(adapters);
  }
  int socket_reads() const { return socket_reads_; }

  uint32_t own_pid() override { return 100; }
  std::vector<OwnSocketRow> own_sockets() override {
    ++socket_reads_;
    std::lock_guard lock(mutex_);
    return rows_;
  }
  std::vector<AdapterEntry> adapters() override {
    std::lock_guard lock(mutex_);
    return adapters_;
  }

 private:
  std::mutex mutex_;
  std::vector<OwnSocketRow> rows_;
  std::vector<AdapterEntry> adapters_;
  std::atomic<int> socket_reads_{0};
};

}  // namespace kestry::platform::fake
