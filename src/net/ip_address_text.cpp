/*
 * Formats 16-byte address buffers and ports as text. The IPv6 path joins bytes into groups, picks
 * the zero run to compress, then writes the groups; the endpoint functions add the port, with
 * brackets around IPv6 so that its colons stay apart from the port's.
 */
#include "net/ip_address_text.h"

#include <fmt/format.h>

namespace kestry::net {

std::string ipv4_text(const std::array<uint8_t, 16>& a) {
  return fmt::format("{}.{}.{}.{}", a[0], a[1], a[2], a[3]);
}

std::string ipv6_text(const std::array<uint8_t, 16>& a) {
  uint16_t groups[8];
  for (int i = 0; i < 8; ++i) groups[i] = static_cast<uint16_t>(a[2 * i] << 8 | a[2 * i + 1]);

  const bool mapped = groups[0] == 0 && groups[1] == 0 && groups[2] == 0 && groups[3] == 0 &&
                      groups[4] == 0 && groups[5] == 0xFFFF;
  // In a mapped address the last two groups are written as dotted decimal, so they take no part in
  // the zero search.
  const int hex_groups = mapped ? 6 : 8;

  int best_start = -1, best_length = 0;
  for (int i = 0; i < hex_groups;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < hex_groups && groups[j] == 0) ++j;
    // Strictly greater, so the first of two equally long runs wins.
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  // A single zero group is written as "0", not compressed.
  if (best_length < 2) best_start = -1;

  std::string text;
  for (int i = 0; i < hex_groups; ++i) {
    if (i == best_start) {
      text += "::";
      // The loop's own increment skips the last group of the run.
      i += best_length - 1;
      continue;
    }
    if (!text.empty() && text.back() != ':') text += ':';
    text += fmt::format("{:x}", groups[i]);
  }
  if (mapped) {
    if (text.back() != ':') text += ':';
    text += fmt::format("{}.{}.{}.{}", a[12], a[13], a[14], a[15]);
  }
  return text;
}

std::string ipv4_endpoint_text(const std::array<uint8_t, 16>& address, uint16_t port) {
  return fmt::format("{}:{}", ipv4_text(address), port);
}

std::string ipv6_endpoint_text(const std::array<uint8_t, 16>& address, uint16_t port) {
  return fmt::format("[{}]:{}", ipv6_text(address), port);
}

}  // namespace kestry::net
