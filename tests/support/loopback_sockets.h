// Sockets on 127.0.0.1 (or ::1) for tests: listeners, bound sockets and connections.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <optional>

#include "common/unique_fd.h"

namespace kestry::test {

// Binding and connecting build their address in loopback_address, so both sides must be given the
// same `ipv6` choice to meet. A test usually binds first, then passes the port found there to
// connect_loopback. Failures come back as an empty optional or an empty UniqueFd, leaving the test
// to decide what they mean.
struct BoundSocket {
  UniqueFd fd;
  uint16_t port = 0;
};

// Takes `port` in host order. The storage fits either family, so `length` reports the size of the
// one filled in, which bind and connect need.
inline sockaddr_storage loopback_address(bool ipv6, uint16_t port, socklen_t& length) {
  sockaddr_storage storage{};
  if (ipv6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&storage);
    a->sin6_family = AF_INET6;
    a->sin6_addr = in6addr_loopback;
    a->sin6_port = htons(port);
    length = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&storage);
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a->sin_port = htons(port);
    length = sizeof *a;
  }
  return storage;
}

// A socket of `type` bound to a free loopback port; listening with `backlog` when given.
inline std::optional<BoundSocket> bind_loopback(int type, bool ipv6 = false,
                                                std::optional<int> backlog = std::nullopt) {
  BoundSocket s;
  s.fd = UniqueFd(::socket(ipv6 ? AF_INET6 : AF_INET, type | SOCK_CLOEXEC, 0));
  if (!s.fd.valid()) return std::nullopt;
  socklen_t length = 0;
  // Port 0 lets the kernel pick a free port, so parallel tests do not collide on a fixed number.
  sockaddr_storage address = loopback_address(ipv6, 0, length);
  if (::bind(s.fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) return std::nullopt;
  // Tests whether a backlog was given, not its value: a backlog of 0 still listens.
  if (backlog && ::listen(s.fd.get(), *backlog) != 0) return std::nullopt;
  // Overwrites `address` with the bound one, the only place the chosen port can be learned.
  if (::getsockname(s.fd.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return std::nullopt;
  }
  s.port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                      : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
  return s;
}

// A blocking connection to a loopback port.
inline UniqueFd connect_loopback(uint16_t port, bool ipv6 = false) {
  UniqueFd fd(::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  socklen_t length = 0;
  sockaddr_storage address = loopback_address(ipv6, port, length);
  if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), length) != 0) return UniqueFd();
  return fd;
}

}  // namespace kestry::test
