// Name resolution on Linux through getaddrinfo. getaddrinfo cannot be told to give up, so it
// runs on a thread of its own and the caller waits at most the limit; a resolution that
// outlasts it finishes on that thread and is dropped.
#pragma once

#include "platform/name_resolver.h"

namespace kestry::platform::linux {

class GetaddrinfoResolver final : public NameResolver {
 public:
  std::optional<IpEndpoint> resolve_first(const std::string& host, uint16_t port,
                                          std::chrono::milliseconds limit) override;
};

}  // namespace kestry::platform::linux
