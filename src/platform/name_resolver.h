// The system's name resolution, bounded in time: the first address of a host name.
//
// Thread-safety: implementations hold no state between calls; call from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ip_endpoint.h"

namespace kestry::platform {

class NameResolver {
 public:
  virtual ~NameResolver() = default;
  // Nothing when the name does not resolve, resolves to no address, or takes longer than
  // `limit`.
  virtual std::optional<IpEndpoint> resolve_first(const std::string& host, uint16_t port,
                                                  std::chrono::milliseconds limit) = 0;
};

}  // namespace kestry::platform
