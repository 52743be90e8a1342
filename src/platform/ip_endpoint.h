// An IP address and port, and the literal forms it is written in: "1.2.3.4", "1.2.3.4:53",
// "2001:db8::1", "[2001:db8::1]:853". No name is ever resolved here.
//
// Thread-safety: a plain value type and pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestry::platform {

struct IpEndpoint {
  bool ipv6 = false;
  std::array<uint8_t, 16> address{};  // network order; IPv4 uses the first four bytes
  uint16_t port = 0;
};

// A literal address with an optional port; `default_port` when none is written. Nothing for
// anything else (a host name, a port of 0 or above 65535).
std::optional<IpEndpoint> parse_ip_endpoint(std::string_view text, uint16_t default_port);

// A port of 1 to 65535 in plain decimal.
std::optional<uint16_t> parse_port(std::string_view text);

}  // namespace kestry::platform
