// The process's latest network-isolation verdict: a handle to one shared cell holding an
// `AirGapStatus`, replaced whole, never edited in place. It starts with the fail-closed status
// while the first scan runs; the first scan, the monitor, the refresh command and the settings
// save store into it.
//
// Thread-safety: copies of the handle share the cell; readers take a copy under the read lock,
// writers replace it under the write lock.
#pragma once

#include <memory>
#include <shared_mutex>

#include "net/air_gap_status.h"

namespace kestry::net {

class NetworkSecurityState {
 public:
  explicit NetworkSecurityState(AirGapStatus initial);

  AirGapStatus current() const;
  void store(AirGapStatus status);

 private:
  struct Cell {
    mutable std::shared_mutex mutex;
    AirGapStatus status;
  };
  std::shared_ptr<Cell> cell_;
};

inline AirGapStatus current_network_status(const NetworkSecurityState& state) {
  return state.current();
}
inline void store_network_status(NetworkSecurityState& state, AirGapStatus status) {
  state.store(std::move(status));
}

}  // namespace kestry::net
