// Opening one TCP connection and closing it at once: whether the endpoint accepts, within a
// time-out. No data is sent.
//
// Thread-safety: implementations hold no state between calls; call from any thread.
#pragma once

#include <chrono>

#include "platform/ip_endpoint.h"

namespace kestry::platform {

enum class ConnectOutcome { connected, failed, timed_out };

class TcpConnector {
 public:
  virtual ~TcpConnector() = default;
  virtual ConnectOutcome connect(const IpEndpoint& endpoint, std::chrono::milliseconds timeout) = 0;
};

}  // namespace kestry::platform
