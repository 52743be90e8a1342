// TCP connect on Linux: a non-blocking, close-on-exec socket, `connect`, `poll` for the
// time-out and SO_ERROR for the answer; the socket is closed at once.
#pragma once

#include "platform/tcp_connector.h"

namespace kestry::platform::linux {

class SocketConnector final : public TcpConnector {
 public:
  ConnectOutcome connect(const IpEndpoint& endpoint, std::chrono::milliseconds timeout) override;
};

}  // namespace kestry::platform::linux
