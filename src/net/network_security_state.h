// The process's latest network-isolation verdict: a handle to one shared cell holding an
// `AirGapStatus`, replaced whole, never edited in place. It starts with the fail-closed status
// while the first scan runs; the first scan, the monitor, the refresh command and the settings
// save store into it.
//
// Scans overlap (a refresh while the monitor's scan runs), and a slower one must not put an
// older picture over a newer one: each scan takes a sequence number when it starts, and a store
// whose number is not above the held one's is dropped.
//
// Nothing may gate decryption on the fail-closed status's `safeForDecryption`: it is true
// before anything has been looked at.
//
// Thread-safety: copies of the handle share the cell; readers take a copy under the read lock,
// writers replace it under the write lock.
#pragma once

#include <cstdint>
#include <memory>
#include <shared_mutex>

#include "net/air_gap_status.h"

namespace kestry::net {

class NetworkSecurityState {
 public:
  explicit NetworkSecurityState(AirGapStatus initial);

  AirGapStatus current() const;
  // The number of a scan that starts now; later calls answer larger numbers.
  uint64_t begin_scan();
  // Stores the result of scan `sequence` unless a later scan's result is held; true when
  // stored.
  bool store(uint64_t sequence, AirGapStatus status);

 private:
  struct Cell {
    mutable std::shared_mutex mutex;
    AirGapStatus status;
    uint64_t stored_sequence = 0;  // 0: the fail-closed status
    uint64_t next_sequence = 1;
  };
  std::shared_ptr<Cell> cell_;
};

inline AirGapStatus current_network_status(const NetworkSecurityState& state) {
  return state.current();
}

}  // namespace kestry::net
