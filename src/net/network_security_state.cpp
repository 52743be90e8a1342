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

void NetworkSecurityState::store(AirGapStatus status) {
  std::unique_lock lock(cell_->mutex);
  cell_->status = std::move(status);
}

}  // namespace kestry::net
