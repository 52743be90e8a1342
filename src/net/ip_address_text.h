// Socket endpoints as text: "1.2.3.4:80" and "[2001:db8::1]:443", IPv6 in the RFC 5952 form
// (lower-case groups without leading zeros, the first longest run of two or more zero groups
// compressed, IPv4-mapped addresses ending in dotted decimal). Our own formatter: glibc's
// inet_ntop also dots the deprecated IPv4-compatible form (::2:3 would become ::0.2.0.3).
//
// Thread-safety: pure functions.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kestry::net {

// The first four bytes, network order.
std::string ipv4_text(const std::array<uint8_t, 16>& address);
std::string ipv6_text(const std::array<uint8_t, 16>& address);

std::string ipv4_endpoint_text(const std::array<uint8_t, 16>& address, uint16_t port);
std::string ipv6_endpoint_text(const std::array<uint8_t, 16>& address, uint16_t port);

}  // namespace kestry::net
