// IPv6 addresses in the RFC 5952 text form, and the bracketed endpoint form.
#include "net/ip_address_text.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

namespace kestry::net {
namespace {

std::array<uint8_t, 16> v6(const char* text) {
  std::array<uint8_t, 16> a{};
  EXPECT_EQ(inet_pton(AF_INET6, text, a.data()), 1) << text;
  return a;
}

TEST(IpAddressText, Ipv6TakesTheRfc5952Form) {
  const std::pair<const char*, const char*> cases[] = {
      {"::1", "::1"},
      {"::", "::"},
      {"2001:0DB8:0000:0000:0000:0000:0000:0001", "2001:db8::1"},
      {"2001:db8:0:1:1:1:1:1", "2001:db8:0:1:1:1:1:1"},  // a single zero group stays
      {"2001:0:0:1:0:0:0:1", "2001:0:0:1::1"},           // the longer run is compressed
      {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},     // the first of equal runs
      {"fe80::", "fe80::"},
      {"::ffff:1.2.3.4", "::ffff:1.2.3.4"},
      {"::2:3", "::2:3"},  // IPv4-compatible: not dotted
      {"::ffff:0:0", "::ffff:0.0.0.0"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(ipv6_text(v6(in)), out) << in;
}

TEST(IpAddressText, EndpointsCarryTheirPort) {
  EXPECT_EQ(ipv4_endpoint_text({127, 0, 0, 1}, 8080), "127.0.0.1:8080");
  EXPECT_EQ(ipv6_endpoint_text(v6("::1"), 443), "[::1]:443");
}

}  // namespace
}  // namespace kestry::net
