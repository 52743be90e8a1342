// A connector that hands every attempt to another one and keeps each endpoint and outcome.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "platform/tcp_connector.h"

namespace kestry::platform::fake {

class CountingConnector final : public TcpConnector {
 public:
  explicit CountingConnector(TcpConnector& inner) : inner_(inner) {}

  ConnectOutcome connect(const IpEndpoint& endpoint, std::chrono::milliseconds timeout) override {
    ConnectOutcome outcome = inner_.connect(endpoint, timeout);
    std::lock_guard lock(mutex_);
    attempts_.emplace_back(endpoint, outcome);
    return outcome;
  }
  std::vector<std::pair<IpEndpoint, ConnectOutcome>> attempts() const {
    std::lock_guard lock(mutex_);
    return attempts_;
  }

 private:
  TcpConnector& inner_;
  mutable std::mutex mutex_;
  std::vector<std::pair<IpEndpoint, ConnectOutcome>> attempts_;
};

}  // namespace kestry::platform::fake
