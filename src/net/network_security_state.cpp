/*
 * Hands out scan numbers and accepts a result only when its number is above the one already held,
 * both under the cell's write lock.
 */
#include "net/network_security_state.h"

#include <mutex>
#include <utility>

namespace kestry::net {

NetworkSecurityState::NetworkSecurityState(AirGapStatus initial)
    : cell_(std::make_shared<Cell>()) {
  cell_->status = std::move(initial);
}

AirGapStatus NetworkSecurityState::current() const {
  std::shared_lock lock(cell_->mutex);
  return cell_->status;
}

uint64_t NetworkSecurityState::begin_scan() {
  std::unique_lock lock(cell_->mutex);
  return cell_->next_sequence++;
}

bool NetworkSecurityState::store(uint64_t sequence, AirGapStatus status) {
  std::unique_lock lock(cell_->mutex);
  // If scan 5 was stored first, scan 4 is turned away here, as is a second store of 5.
  if (sequence <= cell_->stored_sequence) return false;
  cell_->stored_sequence = sequence;
  cell_->status = std::move(status);
  return true;
}

}  // namespace kestry::net
