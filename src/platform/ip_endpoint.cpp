/*
 * Tells the literal forms apart by their brackets and colons. `parse_ip_endpoint` settles the
 * address family and cuts off a port, which `parse_port` checks; `inet_pton` then judges the
 * remaining host text and writes the address bytes. A step that fails yields nothing, not a partly
 * filled endpoint.
 */
#include "platform/ip_endpoint.h"

#include <arpa/inet.h>

#include <charconv>
#include <string>

namespace kestry::platform {

std::optional<uint16_t> parse_port(std::string_view text) {
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // For an unsigned value from_chars takes no sign or leading space and stops at the first
  // non-digit, so "+53" and "53x" fail here; "70000" parses and fails the range check below.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value == 0 || value > 65535) return std::nullopt;
  return static_cast<uint16_t>(value);
}

std::optional<IpEndpoint> parse_ip_endpoint(std::string_view text, uint16_t default_port) {
  IpEndpoint endpoint;
  endpoint.port = default_port;
  std::string_view host = text;
  if (text.starts_with('[')) {
    size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    std::string_view after = text.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return std::nullopt;
      auto port = parse_port(after.substr(1));
      if (!port) return std::nullopt;
      endpoint.port = *port;
    }
    endpoint.ipv6 = true;
  } else if (size_t colon = text.find(':');
             colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos) {
    host = text.substr(0, colon);
    auto port = parse_port(text.substr(colon + 1));
    if (!port) return std::nullopt;
    endpoint.port = *port;
  } else {
    endpoint.ipv6 = colon != std::string_view::npos;
  }
  // inet_pton needs a terminated string, which a view into `text` is not.
  const std::string host_text(host);
  if (inet_pton(endpoint.ipv6 ? AF_INET6 : AF_INET, host_text.c_str(), endpoint.address.data()) !=
      1) {
    return std::nullopt;
  }
  return endpoint;
}

}  // namespace kestry::platform
