/*
 * Tests whether a TCP endpoint accepts a connection within a time limit. The connect is started on
 * a non-blocking socket, so poll can bound the wait, and the socket's own error then tells success
 * from refusal. UniqueFd holds the descriptor on every way out.
 */
#include "platform/linux/socket_connector.h"

#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>

#include "common/unique_fd.h"

namespace kestry::platform::linux {

ConnectOutcome SocketConnector::connect(const IpEndpoint& endpoint,
                                        std::chrono::milliseconds timeout) {
  sockaddr_storage storage{};
  socklen_t length = 0;
  if (endpoint.ipv6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
    a->sin6_family = AF_INET6;
    a->sin6_port = htons(endpoint.port);
    // The address bytes are copied as they stand, so they must already be in network order; only
    // the port is converted.
    std::memcpy(&a->sin6_addr, endpoint.address.data(), 16);
    length = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&storage);
    a->sin_family = AF_INET;
    a->sin_port = htons(endpoint.port);
    std::memcpy(&a->sin_addr, endpoint.address.data(), 4);
    length = sizeof *a;
  }
  UniqueFd fd(::socket(storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return ConnectOutcome::failed;
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&storage), length) == 0) {
    return ConnectOutcome::connected;
  }
  if (errno != EINPROGRESS) return ConnectOutcome::failed;

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    // The wait is worked out anew from a fixed deadline, so signals cannot stretch it: interrupted
    // after 300 of 1000 ms, poll gets 700. Rounding up turns a last 0.4 ms into 1 instead of
    // ending early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return ConnectOutcome::timed_out;
    pollfd p{fd.get(), POLLOUT, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return ConnectOutcome::failed;
    if (ready == 0) return ConnectOutcome::timed_out;
    // A refused connection wakes poll as well, so readiness alone does not prove success.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
      return ConnectOutcome::failed;
    }
    return error == 0 ? ConnectOutcome::connected : ConnectOutcome::failed;
  }
}

}  // namespace kestry::platform::linux
